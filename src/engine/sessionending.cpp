/*
 * Ends login sessions in steps, each with a time by which the next step is taken: lock and wait
 * out a grace, then ask the system to terminate, then kill the processes. begin() starts an
 * ending, lockedHint() follows the system's lock state, and stepDue() is to be called when
 * nextDueMs() comes so it can move every due ending one step on. A false from begin(),
 * lockedHint() or stepDue() means a session cannot be ended, and the caller is to power the
 * computer off. cancel() drops an ending only while it is still in a lock step.
 */
#include "sessionending.h"

#include "logging.h"

#include <algorithm>

namespace morvaline::engine {

// A second begin() for an ending session changes nothing and returns true. A negative grace counts
// as zero. Any action other than Lock, or a refused lock, goes straight to terminate(). A session
// already locked waits in Locked until its grace ends; otherwise it waits in Locking for the lock
// to show.
bool SessionEnding::begin(const QString& id, EndAction action, qint64 graceMs, bool locked) {
    if (endings_.contains(id))
        return true;
    Ending& e = endings_[id];
    const qint64 now = clock_.monotonicMs();
    e.graceEndMs = now + std::max<qint64>(0, graceMs);
    if (action != EndAction::Lock)
        return terminate(id, e);
    qCInfo(lcEngine).noquote()
        << QStringLiteral("session %1: locked, to be ended in %2 s").arg(id).arg(graceMs / 1000);
    if (!lock(id, e))
        return terminate(id, e);
    if (locked) {
        e.step = Step::Locked;
        e.dueMs = e.graceEndMs;
    }
    return true;
}

std::optional<SessionEnding::Step> SessionEnding::stepOf(const QString& id) const {
    const auto e = endings_.constFind(id);
    if (e == endings_.constEnd())
        return std::nullopt;
    return e->step;
}

// In the lock steps the end is the grace end, not dueMs, which in Locking may be the earlier check
// for the lock. After that, the end is the due time of the terminate or kill step.
std::optional<qint64> SessionEnding::endsAtMs(const QString& id) const {
    const auto e = endings_.constFind(id);
    if (e == endings_.constEnd())
        return std::nullopt;
    return e->step == Step::Locking || e->step == Step::Locked ? e->graceEndMs : e->dueMs;
}

// Once termination has been asked, the ending can no longer be called off, and false is returned.
bool SessionEnding::cancel(const QString& id) {
    const auto e = endings_.constFind(id);
    if (e == endings_.constEnd() || (e->step != Step::Locking && e->step != Step::Locked))
        return false;
    endings_.remove(id);
    qCInfo(lcEngine).noquote() << QStringLiteral("session %1: not ended, time was given").arg(id);
    return true;
}

// An id that is not ending is ignored. A lock seen while Locking moves the ending to Locked and
// sets its due time to the grace end. An unlock seen while Locked locks the session again, and if
// that lock is refused the session is terminated.
bool SessionEnding::lockedHint(const QString& id, bool locked) {
    auto e = endings_.find(id);
    if (e == endings_.end())
        return true;
    if (locked && e->step == Step::Locking) {
        e->step = Step::Locked;
        e->dueMs = e->graceEndMs;
    } else if (!locked && e->step == Step::Locked) {
        qCInfo(lcEngine).noquote()
            << QStringLiteral("session %1: unlocked while it is to end; locked again").arg(id);
        if (!lock(id, *e))
            return terminate(id, *e);
    }
    return true;
}

// The due time is the lock-answer window, capped by the grace end. So if the grace ends sooner
// than now plus kLockAnswerMs, the due time is the grace end.
bool SessionEnding::lock(const QString& id, Ending& e) {
    e.step = Step::Locking;
    e.dueMs = std::min(e.graceEndMs, clock_.monotonicMs() + kLockAnswerMs);
    if (control_.lockSession(id))
        return true;
    qCWarning(lcEngine).noquote() << QStringLiteral("session %1: the lock was refused").arg(id);
    return false;
}

// If termination is refused, the processes are killed at once rather than waiting for the next due
// time.
bool SessionEnding::terminate(const QString& id, Ending& e) {
    e.step = Step::Terminating;
    e.dueMs = clock_.monotonicMs() + kTerminateGraceMs;
    if (control_.terminateSession(id)) {
        qCInfo(lcEngine).noquote() << QStringLiteral("session %1: ended").arg(id);
        return true;
    }
    qCWarning(lcEngine).noquote()
        << QStringLiteral("session %1: ending it was refused; its processes are killed").arg(id);
    return kill(id, e);
}

// False here leaves no other way to end the session.
bool SessionEnding::kill(const QString& id, Ending& e) {
    e.step = Step::Killing;
    e.dueMs = clock_.monotonicMs() + kKillGraceMs;
    if (control_.killSession(id))
        return true;
    qCWarning(lcEngine).noquote()
        << QStringLiteral("session %1 cannot be ended; the computer is powered off").arg(id);
    return false;
}

// The nearest due time over every step; none when no session is ending.
std::optional<qint64> SessionEnding::nextDueMs() const {
    std::optional<qint64> nearest;
    for (const Ending& e : endings_) {
        if (!nearest || e.dueMs < *nearest)
            nearest = e.dueMs;
    }
    return nearest;
}

// Only killing steps count, since their due time passing means the computer is powered off.
std::optional<qint64> SessionEnding::lastResortDueMs() const {
    std::optional<qint64> nearest;
    for (const Ending& e : endings_) {
        if (e.step == Step::Killing && (!nearest || e.dueMs < *nearest))
            nearest = e.dueMs;
    }
    return nearest;
}

// The keys are taken first, and each due ending is moved one step. The first failure returns
// false, and any later endings are not stepped in that call.
bool SessionEnding::stepDue() {
    const qint64 now = clock_.monotonicMs();
    const QStringList ids = endings_.keys();
    for (const QString& id : ids) {
        Ending& e = endings_[id];
        if (now < e.dueMs)
            continue;
        bool ok = true;
        switch (e.step) {
            case Step::Locking:
                // Due before the grace end means the lock-answer window passed without a locked
                // hint. The session is ended now rather than left unlocked for the rest of its
                // grace.
                if (now < e.graceEndMs)
                    qCWarning(lcEngine).noquote()
                        << QStringLiteral(
                               "session %1: nothing locked it in %2 s (no screen "
                               "locker runs in it); it is ended now")
                               .arg(id)
                               .arg(kLockAnswerMs / 1000);
                ok = terminate(id, e);
                break;
            case Step::Locked:
                ok = terminate(id, e);
                break;
            case Step::Terminating:
                qCWarning(lcEngine).noquote()
                    << QStringLiteral(
                           "session %1 outlived its end by %2 s; its processes are killed")
                           .arg(id)
                           .arg(kTerminateGraceMs / 1000);
                ok = kill(id, e);
                break;
            case Step::Killing:
                qCWarning(lcEngine).noquote()
                    << QStringLiteral(
                           "session %1 outlived the kill by %2 s; the computer is "
                           "powered off")
                           .arg(id)
                           .arg(kKillGraceMs / 1000);
                // A session that outlived its kill cannot be ended, so the caller is to power off.
                ok = false;
                break;
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace morvaline::engine
