#pragma once

#include "system/notifier.h"

#include <QtGlobal>

namespace morvaline::ui {

// Desktop notifications at the moments a child must not miss: 3 minutes, 1 minute and 10
// seconds of play left, and 1 minute before the start deadline ends with nobody acting. Each
// shows once, when its moment is passed; a moment skipped (a late tick) shows the most urgent.
class Warnings {
public:
    explicit Warnings(sys::Notifier& notifier) : notifier_(notifier) {}

    void playLeft(qint64 seconds);
    void deadlineLeft(qint64 seconds);
    // Play paused or started, the deadline stopped: the notice goes, counting starts afresh.
    void clear();

private:
    sys::Notifier& notifier_;
    // What the last tick said; -1 before the first of a period.
    qint64 lastPlay_ = -1;
    qint64 lastDeadline_ = -1;
    bool shown_ = false;
};

}  // namespace morvaline::ui
