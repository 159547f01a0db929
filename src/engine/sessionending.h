#pragma once

#include "settings/dayrule.h"
#include "timerules/clock.h"
#include "timerules/sessioncontrol.h"

#include <QHash>
#include <QString>

#include <optional>

namespace morvaline::engine {

// The end of a user's sessions where the parent chose lock or log-out over the power-off. With
// lock, a session is locked and ended when the grace has passed, locked again whenever it is
// unlocked meanwhile, and ended at once where nothing locks it; with log-out it is ended at
// once. A session that outlives its end is killed, and one that outlives that leaves the
// computer's power-off as the last resort. Each step is a point on the monotonic clock, taken
// when its owner looks (stepDue), so that a busy machine delays a step and never skips one.
class SessionEnding {
public:
    // A locker answers a lock within a moment; none in this long means there is none.
    static constexpr qint64 kLockAnswerMs = 10'000;
    // logind stops an ended session's processes itself; what is still there then is killed.
    static constexpr qint64 kTerminateGraceMs = 15'000;
    static constexpr qint64 kKillGraceMs = 15'000;

    enum class Step { Locking, Locked, Terminating, Killing };

    SessionEnding(const sys::Clock& clock, sys::SessionControl& control)
        : clock_(clock), control_(control) {}

    // The session is to end: `action` Lock or Logout, `graceMs` the lock's grace, `locked` what
    // its hint says now. False when it cannot be ended: the computer is to power off.
    bool begin(const QString& id, EndAction action, qint64 graceMs, bool locked);
    bool ending(const QString& id) const { return endings_.contains(id); }
    std::optional<Step> stepOf(const QString& id) const;
    // When the session is to be ended (the lock's grace over), on the monotonic clock.
    std::optional<qint64> endsAtMs(const QString& id) const;
    // Ending it stops (time was granted while it waited locked); false when it is past that.
    bool cancel(const QString& id);
    // The session ended.
    void forget(const QString& id) { endings_.remove(id); }
    // The session's lock hint as it stands now. False when the session cannot be ended.
    bool lockedHint(const QString& id, bool locked);
    std::optional<qint64> nextDueMs() const;
    // When a session that outlived its kill leaves the power-off as the last resort.
    std::optional<qint64> lastResortDueMs() const;
    // Every step that is due taken; false when a session cannot be ended.
    bool stepDue();

private:
    struct Ending {
        Step step = Step::Locking;
        qint64 dueMs = 0;
        qint64 graceEndMs = 0;
    };
    bool lock(const QString& id, Ending& e);
    bool terminate(const QString& id, Ending& e);
    bool kill(const QString& id, Ending& e);

    const sys::Clock& clock_;
    sys::SessionControl& control_;
    QHash<QString, Ending> endings_;
};

}  // namespace morvaline::engine
