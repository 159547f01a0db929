#pragma once

#include "guard/guardrules.h"
#include "system/notifier.h"

#include <QtGlobal>

#include <functional>

namespace morvaline::ui {

// Desktop notifications at the moments a child must not miss: 3 minutes, 1 minute and 10
// seconds of play left, and 1 minute before the start deadline ends with nobody acting. Each
// shows once, when its moment is passed; a moment skipped (a late tick) shows the most urgent.
class Warnings {
public:
    explicit Warnings(sys::Notifier& notifier);
    ~Warnings();
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    // Where the parents can be asked for more time (`can`), the play notices offer it, and
    // picking it calls `ask`.
    void offerAsking(std::function<bool()> can, std::function<void()> ask);
    // What came of asking, and the parents' answer, told to the child.
    void asked(guard::GuardRules::Ask outcome, int minutes);
    void answered(bool yes, int minutes);

    // The end of play the warnings speak of (the power-off when not told).
    void speakOf(std::function<EndAction()> endAction);
    // The session is being locked and ends in `endsInMs`: said once.
    void sessionEnding(EndAction action, qint64 endsInMs);

    void playLeft(qint64 seconds);
    void deadlineLeft(qint64 seconds);
    // Play paused or started, the deadline stopped: the notice goes, counting starts afresh.
    void clear();

private:
    sys::Notifier& notifier_;
    std::function<bool()> canAsk_;
    std::function<void()> ask_;
    std::function<EndAction()> endAction_;
    // What the last tick said; -1 before the first of a period.
    qint64 lastPlay_ = -1;
    qint64 lastDeadline_ = -1;
    bool shown_ = false;
};

}  // namespace morvaline::ui
