/*
 * Keeps the guard's state for each login session and each user, and decides when time runs out.
 * Each session has a start deadline on the monotonic clock that counts down until play starts. It
 * stops while play runs, the session is free, settings are held open, the session is being ended
 * or the computer is ending. Accounts are made on first use, cached for the engine's life and
 * shared by a user's sessions. carried_ keeps what ended sessions left of the deadline, and
 * asking_ holds today's requests for time. nearestDue tells when checkDeadlines next has work,
 * which ends sessions or, failing that, the computer through ended.
 */
#include "guardengine.h"

#include "logging.h"
#include "useraccount.h"

#include <QSet>

#include <algorithm>

namespace morvaline::engine {

// Only the service owner arms the single-shot day timer, and lookAtUsers rearms it only for that
// owner, so a window's engine never looks at users on a timer.
GuardEngine::GuardEngine(const sys::Clock& clock, FolderOf folderOf, Owner owner, QObject* parent)
    : QObject(parent), clock_(clock), folderOf_(std::move(folderOf)), owner_(owner) {
    dayTimer_.setSingleShot(true);
    connect(&dayTimer_, &QTimer::timeout, this, &GuardEngine::lookAtUsers);
    if (owner_ == Owner::Service)
        scheduleDayLook();
}

GuardEngine::~GuardEngine() = default;

// With null, sessions can no longer be ended one by one: endActionOf then answers PowerOff for
// every user, so any deadline or time up ends the computer.
void GuardEngine::useSessionControl(sys::SessionControl* control) {
    sessionEnd_.reset(control ? new SessionEnding(clock_, *control) : nullptr);
}

// PowerOff is also the answer for a user with no cached account.
EndAction GuardEngine::endActionOf(const QString& user) const {
    const UserAccount* a = accounts_.value(user);
    return sessionEnd_ && a ? a->weekInForce().atZero.action : EndAction::PowerOff;
}

std::optional<qint64> GuardEngine::sessionEndsAtMs(const QString& id) const {
    return sessionEnd_ ? sessionEnd_->endsAtMs(id) : std::nullopt;
}

// Gives the cached account, or makes one without reading its file; an empty folder means the user
// has none, so null is returned and nothing is cached, and the next call asks folderOf_ again.
UserAccount* GuardEngine::accountUnread(const QString& user) {
    if (UserAccount* a = accounts_.value(user))
        return a;
    const QString folder = folderOf_(user);
    if (folder.isEmpty())
        return nullptr;
    auto* a = new UserAccount(user, folder, clock_, this);
    accounts_.insert(user, a);
    // Time up ends play the parent's way but with deadline false, so no unplayed time is taken
    // from the day.
    connect(a, &UserAccount::timeUp, this, [this, user] { endPlayOf(user, false); });
    if (owner_ == Owner::Service)
        a->keepRecord();
    return a;
}

// Null both for an unknown user and for a file that fails to load; a failed account stays cached
// and is read again on the next call.
UserAccount* GuardEngine::account(const QString& user) {
    UserAccount* a = accountUnread(user);
    return a && a->load() ? a : nullptr;
}

// Refuses a session id already known, a user with no account and, for the service, a user not
// guarded; true means the session is now counted.
bool GuardEngine::addSession(const SessionLogin& login, bool atStart) {
    if (sessions_.contains(login.id))
        return false;
    // The service reads the user's file again when the parent changed it; a window's owner has
    // read it and says why not.
    UserAccount* a = owner_ == Owner::Service ? account(login.user) : accountUnread(login.user);
    if (!a || (owner_ == Owner::Service && !a->guarded()))
        return false;
    Session s;
    s.id = login.id;
    s.uid = login.uid;
    s.user = login.user;
    s.hints = login.hints;
    // An idle hint never dates from the future: a hinted time later than now is taken as now.
    if (s.hints.idle)
        s.idleSinceMs =
            std::min(clock_.monotonicMs(), s.hints.idleSinceMs.value_or(clock_.monotonicMs()));
    // The start deadline is the user's: a new session goes on from what an ended one left,
    // and from any other session of the user still counting.
    if (auto it = carried_.constFind(login.user); it != carried_.constEnd())
        s.leftMs = std::min(s.leftMs, *it);
    for (const Session& other : std::as_const(sessions_)) {
        if (other.user == login.user && !other.free)
            s.leftMs = std::min(s.leftMs, leftMs(other));
    }
    // The deadline runs from the time of the login, not from when it was heard of: a session
    // found late has only what is left. A session older than the deadline at the first look
    // was open before this run (a service restarted, upgraded), which may have let it be: it
    // gets the whole deadline, as it would have without the time.
    if (login.openedMs) {
        // Example: found later, a session opened a third of kOffMs ago keeps two thirds of it; at
        // the first look, one opened longer than kOffMs ago keeps its full leftMs.
        const qint64 age = std::max<qint64>(0, clock_.monotonicMs() - *login.openedMs);
        if (!atStart || age < kOffMs)
            s.leftMs = std::min(s.leftMs, std::max<qint64>(0, kOffMs - age));
    }
    // The user is counted once a day (a window looks at the day itself when it shows).
    if (owner_ == Owner::Service)
        a->access();
    sessions_.insert(login.id, s);
    // Found again by reference, because updateDeadline must change the stored session, not the
    // local copy s.
    Session& added = sessions_[login.id];
    updateDeadline(added);
    if (owner_ == Owner::Service)
        qCInfo(lcEngine).noquote() << QStringLiteral("session %1 of %2 guarded: %3 s to start")
                                          .arg(login.id, login.user)
                                          .arg(DeadlineSeconds(leftMs(added)));
    // Where the parent chose to end sessions at zero, a login with nothing left today ends at
    // once: logging in again is no way around the end.
    if (const EndAction action = endActionOf(login.user);
        action != EndAction::PowerOff && a->remaining() <= 0) {
        qCInfo(lcEngine).noquote()
            << QStringLiteral("session %1 of %2: nothing is left today; it is ended")
                   .arg(login.id, login.user);
        // A nonzero end action means sessionEnd_ is set. If the session can't be ended, the
        // computer is; either way updateDeadline then stops its count.
        if (!sessionEnd_->begin(login.id, EndAction::Logout, 0, false))
            endComputer(false);
        updateDeadline(sessions_[login.id]);
    }
    return true;
}

// An unknown id is ignored; otherwise changed and deadlinesChanged are always emitted.
void GuardEngine::removeSession(const QString& id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end())
        return;
    const QString user = it->user;
    if (sessionEnding(id)) {
        // Ended by the guard: its deadline is not the user's to carry.
        sessionEnd_->forget(id);
    } else if (!it->free) {
        // Example: 120 s already carried and 200 s left here keeps 120 s, so the user's next login
        // starts from the smaller of the two.
        const qint64 left = leftMs(*it);
        auto carried = carried_.find(user);
        carried_.insert(user, carried == carried_.end() ? left : std::min(*carried, left));
    }
    sessions_.erase(it);
    // Whether any other session of the same user is still open.
    bool more = false;
    for (const Session& s : std::as_const(sessions_))
        more = more || s.user == user;
    // The last session of the user ended: a running period ends with it, its time kept.
    if (!more) {
        if (UserAccount* a = accounts_.value(user); a && a->playing())
            a->pausePlay(PlayRecord::End::SessionsEnded);
    }
    Q_EMIT changed();
    Q_EMIT deadlinesChanged();
}

qint64 GuardEngine::deadlineLeftMs(const QString& id) const {
    const auto s = sessions_.constFind(id);
    return s == sessions_.constEnd() ? 0 : leftMs(*s);
}

// A stopped deadline holds its amount in leftMs; a running one only its monotonic dueMs, and
// counts down to 0, never below.
qint64 GuardEngine::leftMs(const Session& s) const {
    if (!s.dueMs)
        return s.leftMs;
    return std::max<qint64>(0, *s.dueMs - clock_.monotonicMs());
}

// Moves a session between the stopped and running forms. Example: leftMs 60000 at monotonic 1000
// gives dueMs 61000; stopped again at 31000, leftMs becomes 30000.
void GuardEngine::updateDeadline(Session& s) {
    const UserAccount* a = accounts_.value(s.user);
    const bool runs =
        !s.free && s.holder.isEmpty() && !(a && a->playing()) && !ending_ && !sessionEnding(s.id);
    if (runs && !s.dueMs) {
        s.dueMs = clock_.monotonicMs() + s.leftMs;
    } else if (!runs && s.dueMs) {
        s.leftMs = leftMs(s);
        s.dueMs.reset();
    }
    Q_EMIT deadlinesChanged();
    Q_EMIT changed();
}

void GuardEngine::updateDeadlines(const QString& user) {
    for (Session& s : sessions_) {
        if (s.user == user)
            updateDeadline(s);
    }
}

// A session unknown or whose user has no cached account gives a default state and a default
// Steady.
SessionState GuardEngine::stateOf(const QString& id, Steady* steady) {
    const auto s = sessions_.constFind(id);
    UserAccount* a = s == sessions_.constEnd() ? nullptr : accounts_.value(s->user);
    if (!a) {
        if (steady)
            *steady = Steady{};
        return {};
    }
    const AccessResult access = a->access();
    const SettingsStore& settings = a->store();
    const DayTexts day = settings.day();
    SessionState state;
    state.guarded = true;
    state.free = s->free;
    state.playing = a->playing();
    state.settingsOpen = !s->holder.isEmpty();
    state.deadlineRuns = s->dueMs.has_value();
    state.from = day.from;
    state.to = day.to;
    state.duration = day.duration;
    state.accountDay = settings.account().day;
    state.clockLock = settings.clockLock();
    state.autoStart = settings.autoStart();
    state.week = a->weekInForce();  // access() above looked at the file
    state.offMs = leftMs(*s);
    state.offSeconds = DeadlineSeconds(state.offMs);
    state.remaining = a->remaining();
    state.remainingMs = a->remainingMs();
    state.allowed = access.Allowed;
    state.remainingText = access.RemainingText;
    state.endAction = endActionOf(s->user);
    if (const auto endsAt = sessionEndsAtMs(id)) {
        state.sessionEnding = true;
        state.endsInMs = std::max<qint64>(0, *endsAt - clock_.monotonicMs());
    }
    // Only today's asking is shown; an older entry stays in asking_ until askingOf resets it.
    if (auto asking = asking_.find(s->user);
        asking != asking_.end() && asking->day == clock_.localNow().date()) {
        state.askedMinutes = asking->waiting ? asking->waiting->minutes : 0;
        state.answers = asking->answers;
        state.answerYes = asking->lastYes;
        state.answerMinutes = asking->lastMinutes;
    }
    // Steady holds absolute times where something runs, a due time or play's end, and amounts
    // where nothing does, so it only changes when something happens, unlike offMs.
    if (steady) {
        steady->state = state.steady();
        steady->deadline = s->dueMs ? *s->dueMs : s->leftMs;
        steady->play = a->endMs() ? *a->endMs() : a->remainingMs();
    }
    return state;
}

// False for an unknown or free session, while the computer ends, or when the account refuses to
// start; a start drops what the user carried.
bool GuardEngine::startPlay(const QString& id) {
    auto s = sessions_.find(id);
    if (s == sessions_.end() || s->free || ending_)
        return false;
    UserAccount* a = accounts_.value(s->user);
    if (!a || !a->startPlay())
        return false;
    const QString user = s->user;
    carried_.remove(user);
    // A session away or idle before the period began pauses it only by going away again, or
    // by being idle that long from now.
    const qint64 now = clock_.monotonicMs();
    for (Session& other : sessions_) {
        if (other.user != user)
            continue;
        other.awayAtMs.reset();
        // A session already idle counts from now, so time idle before play can't pause it at once.
        if (other.idleSinceMs)
            other.idleSinceMs = now;
    }
    // The deadline keeps its count while play runs, in every session of the user.
    updateDeadlines(user);
    return true;
}

// What pauseUser gives, or 0 for an unknown session.
qint64 GuardEngine::pausePlay(const QString& id) {
    auto s = sessions_.find(id);
    if (s == sessions_.end())
        return 0;
    return pauseUser(s->user, PlayRecord::End::Paused);
}

qint64 GuardEngine::pauseUser(const QString& user, PlayRecord::End why) {
    UserAccount* a = accounts_.value(user);
    const qint64 left = a ? a->pausePlay(why) : 0;
    updateDeadlines(user);
    return left;
}

void GuardEngine::sessionHints(const QString& id, const SessionHints& hints) {
    auto s = sessions_.find(id);
    if (s == sessions_.end() || s->hints == hints)
        return;
    const SessionHints was = s->hints;
    s->hints = hints;
    const qint64 now = clock_.monotonicMs();
    // The away time is set only on going away, so a later hint while away keeps the first time.
    const bool away = hints.locked || !hints.active;
    if (away && !(was.locked || !was.active))
        s->awayAtMs = now;
    else if (!away)
        s->awayAtMs.reset();
    if (!hints.idle) {
        s->idleSinceMs.reset();
    } else if (!was.idle || hints.idleSinceMs != was.idleSinceMs) {
        // Never before it was told, nor before the period began when play runs: a hint gives
        // at most a pause sooner.
        qint64 since = std::min(now, hints.idleSinceMs.value_or(now));
        // While play runs the idle time never goes back past what is held, which the start of play
        // set to that start.
        if (const UserAccount* a = accounts_.value(s->user); a && a->playing() && s->idleSinceMs)
            since = std::max(since, *s->idleSinceMs);
        s->idleSinceMs = since;
    }
    // A lock change of a session being ended goes to the session ending; if that fails, the
    // computer ends.
    if (sessionEnding(id) && hints.locked != was.locked &&
        !sessionEnd_->lockedHint(id, hints.locked)) {
        endComputer(false);
        return;
    }
    checkDeadlines();
}

// Example: one session locked at 100 ms and another idle since 50 ms with 10 idle minutes gives
// max(100, 600050) = 600050. Free sessions are skipped, and no time is given while play doesn't
// run.
std::optional<qint64> GuardEngine::awayDueMs(const QString& user) const {
    const UserAccount* a = accounts_.value(user);
    if (!a || !a->playing())
        return std::nullopt;
    const AtZero& atZero = a->weekInForce().atZero;
    std::optional<qint64> due;
    for (const Session& s : std::as_const(sessions_)) {
        if (s.user != user || s.free)
            continue;
        std::optional<qint64> at;
        if (atZero.pauseWhenLocked && s.awayAtMs)
            at = s.awayAtMs;
        if (atZero.pauseWhenIdleMinutes > 0 && s.idleSinceMs) {
            const qint64 idle = *s.idleSinceMs + qint64(atZero.pauseWhenIdleMinutes) * 60 * 1000;
            at = at ? std::min(*at, idle) : idle;
        }
        // One session still in use keeps the play going.
        if (!at)
            return std::nullopt;
        due = due ? std::max(*due, *at) : *at;
    }
    return due;
}

// With deadline true, the deadline's length in seconds is taken from today's time not yet played.
void GuardEngine::endPlayOf(const QString& user, bool deadline) {
    const EndAction action = endActionOf(user);
    if (action == EndAction::PowerOff) {
        endComputer(false);
        return;
    }
    UserAccount* a = accounts_.value(user);
    if (deadline && a) {
        // The deadline's time at the computer without play counts as played: logging in and
        // out again is not free time, and the next login has its whole deadline again.
        const qint64 taken = a->takeUnplayed(kOffMs / 1000);
        qCInfo(lcEngine).noquote()
            << QStringLiteral("%1: %2 s of today's time taken for the time without play")
                   .arg(user)
                   .arg(taken);
    }
    carried_.remove(user);
    endSessionsOf(user, action);
}

// Called only with an action other than PowerOff, so sessionEnd_ is set. Each session gets the
// parent's grace before it ends; one that fails ends the computer and stops the loop.
void GuardEngine::endSessionsOf(const QString& user, EndAction action) {
    const UserAccount* a = accounts_.value(user);
    const qint64 graceMs = a ? qint64(a->weekInForce().atZero.lockGraceMinutes) * 60 * 1000 : 0;
    for (Session& s : sessions_) {
        if (s.user != user || s.free || sessionEnding(s.id))
            continue;
        if (!sessionEnd_->begin(s.id, action, graceMs, s.hints.locked)) {
            endComputer(false);
            return;
        }
        updateDeadline(s);
    }
}

// A free session has no deadline, and running play is paused; freeing one session pauses play for
// the whole user.
void GuardEngine::free(const QString& id) {
    auto s = sessions_.find(id);
    if (s == sessions_.end())
        return;
    s->free = true;
    carried_.remove(s->user);
    if (UserAccount* a = accounts_.value(s->user); a && a->playing())
        a->pausePlay(PlayRecord::End::Freed);
    updateDeadline(*s);
}

// While a parent holds the settings, the session's deadline stops, keeping its leftMs.
void GuardEngine::openSettings(const QString& id, const QString& holder) {
    auto s = sessions_.find(id);
    if (s == sessions_.end())
        return;
    s->holder = holder;
    updateDeadline(*s);
}

// Confirmed gives a fresh whole deadline; dueMs is dropped so updateDeadline starts it again from
// leftMs.
void GuardEngine::closeSettings(const QString& id, bool confirmed) {
    auto s = sessions_.find(id);
    if (s == sessions_.end())
        return;
    s->holder.clear();
    if (confirmed)
        s->leftMs = kOffMs;
    else
        s->free = true;  // the parent ended the guard with the password given
    s->dueMs.reset();
    carried_.remove(s->user);
    updateDeadline(*s);
}

// An empty holder never matches; each freed session's deadline goes on from what it had left.
bool GuardEngine::settingsHolderGone(const QString& holder) {
    bool closed = false;
    for (Session& s : sessions_) {
        if (!holder.isEmpty() && s.holder == holder) {
            s.holder.clear();
            updateDeadline(s);
            closed = true;
        }
    }
    return closed;
}

// Reads each user's file again through account(); a user whose file fails is skipped.
void GuardEngine::lookAtUsers() {
    QSet<QString> users;
    for (const Session& s : std::as_const(sessions_))
        users.insert(s.user);
    for (const QString& user : std::as_const(users)) {
        if (UserAccount* a = account(user))
            a->access();
    }
    Q_EMIT changed();
    if (owner_ == Owner::Service)
        scheduleDayLook();
}

// Example: at 23:59:30 the timer waits 31000 ms; at 08:00, sixteen hours off, it waits the
// one-hour cap; the 1000 ms floor keeps it positive.
void GuardEngine::scheduleDayLook() {
    // Just past the next local midnight; at least hourly, so that a suspend, a clock change or
    // a change of time zone never leaves it far off.
    const QDateTime now = clock_.localNow();
    const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    dayTimer_.start(int(std::clamp<qint64>(toMidnight + 1000, 1000, 60 * 60 * 1000)));
}

void GuardEngine::saveRunningPeriods() {
    for (UserAccount* a : std::as_const(accounts_))
        a->saveAll();
}

namespace {

// The earliest of the points in time taken.
struct Nearest {
    // Keeps the smallest time given; nullopt values are ignored, and it stays nullopt if nothing
    // is given.
    std::optional<qint64> at;
    void take(std::optional<qint64> due) {
        if (due && (!at || *due < *at))
            at = due;
    }
};

}  // namespace

// The earliest of every running deadline, play end, away pause and session-ending step; nullopt
// once the computer ends or when nothing runs.
std::optional<qint64> GuardEngine::nearestDue() const {
    if (ending_)
        return std::nullopt;
    Nearest nearest;
    const auto take = [&nearest](std::optional<qint64> due) { nearest.take(due); };
    QSet<QString> users;
    for (const Session& s : std::as_const(sessions_)) {
        take(s.dueMs);
        users.insert(s.user);
    }
    for (const UserAccount* a : std::as_const(accounts_))
        take(a->endMs());
    for (const QString& user : std::as_const(users))
        take(awayDueMs(user));
    if (sessionEnd_)
        take(sessionEnd_->nextDueMs());
    return nearest.at;
}

// As nearestDue but only for what would power off: deadlines and play ends of users whose end
// action is PowerOff, and the session ending's last resort.
std::optional<qint64> GuardEngine::nearestPowerOffDue() const {
    if (ending_)
        return std::nullopt;
    Nearest nearest;
    const auto take = [&nearest](std::optional<qint64> due) { nearest.take(due); };
    for (const Session& s : std::as_const(sessions_)) {
        if (endActionOf(s.user) == EndAction::PowerOff)
            take(s.dueMs);
    }
    for (auto a = accounts_.cbegin(); a != accounts_.cend(); ++a) {
        if (endActionOf(a.key()) == EndAction::PowerOff)
            take((*a)->endMs());
    }
    if (sessionEnd_)
        take(sessionEnd_->lastResortDueMs());
    return nearest.at;
}

// Works in order: start deadlines, away pauses, session-ending steps, then play time up; each step
// stops once the computer ends.
void GuardEngine::checkDeadlines() {
    if (ending_)
        return;
    const qint64 now = clock_.monotonicMs();
    const QStringList ids = sessions_.keys();
    for (const QString& id : ids) {
        // Once a user's sessions begin to end, updateDeadline drops their dueMs, so another
        // session of the same user due at once is skipped here.
        const auto s = sessions_.constFind(id);
        if (s == sessions_.constEnd() || !s->dueMs || now < *s->dueMs)
            continue;
        if (owner_ == Owner::Service)
            qCInfo(lcEngine).noquote()
                << QStringLiteral("session %1 of %2: nobody started play in time").arg(id, s->user);
        endPlayOf(s->user, true);
        if (ending_)
            return;
    }
    QSet<QString> users;
    for (const Session& s : std::as_const(sessions_))
        users.insert(s.user);
    for (const QString& user : std::as_const(users)) {
        if (const auto away = awayDueMs(user); away && now >= *away) {
            qCInfo(lcEngine).noquote()
                << QStringLiteral("%1 is away from every session: play paused").arg(user);
            pauseUser(user, PlayRecord::End::Away);
        }
    }
    // A failed step of the session ending ends the computer.
    if (sessionEnd_ && !sessionEnd_->stepDue()) {
        endComputer(false);
        return;
    }
    for (UserAccount* a : std::as_const(accounts_)) {
        if (const auto end = a->endMs(); end && now >= *end) {
            a->checkTime();  // time up: it says so, and the computer ends
            Q_EMIT changed();
            if (ending_)
                return;
        }
    }
    Q_EMIT deadlinesChanged();
}

// Any session with settings open gives false; otherwise true when a user of any session not free
// has the clock lock on.
bool GuardEngine::clockLockHolds() const {
    bool lockOn = false;
    for (const Session& s : std::as_const(sessions_)) {
        if (!s.holder.isEmpty())
            return false;  // a parent in the settings: what the clock says is taken as is
        if (s.free)
            continue;
        if (const UserAccount* a = accounts_.value(s.user); a && a->store().clockLock())
            lockOn = true;
    }
    return lockOn;
}

// Runs once: ending_ is set first, so each updateDeadline stops its deadline, and from then on
// play starts, grants, requests and checks are refused here.
void GuardEngine::endComputer(bool restart) {
    if (ending_)
        return;
    ending_ = true;
    for (Session& s : sessions_)
        updateDeadline(s);
    for (UserAccount* a : std::as_const(accounts_)) {
        if (a->playing())
            a->pausePlay(PlayRecord::End::ComputerEnded);
        a->writeRecord();
    }
    if (owner_ == Owner::Service)
        qCInfo(lcEngine) << (restart ? "restarting" : "powering off");
    Q_EMIT deadlinesChanged();
    Q_EMIT ended(restart);
}

// Reads the user's file again before granting; nullopt for no account, a failed load, or the
// computer ending.
std::optional<qint64> GuardEngine::grant(const QString& user, qint64 seconds) {
    UserAccount* a = account(user);
    if (!a || ending_)
        return std::nullopt;
    const qint64 left = a->grant(seconds);
    if (owner_ == Owner::Service)
        qCInfo(lcEngine).noquote()
            << QStringLiteral("%1: %2 s granted, %3 s left").arg(user).arg(seconds).arg(left);
    // A session locked for its end stays: once unlocked, play may start again.
    if (left > 0 && sessionEnd_) {
        for (Session& s : sessions_) {
            if (s.user == user && sessionEnd_->cancel(s.id)) {
                s.leftMs = kOffMs;
                s.dueMs.reset();
                updateDeadline(s);
            }
        }
    }
    Q_EMIT changed();
    Q_EMIT deadlinesChanged();
    return left;
}

// The ids are copied so free can change sessions_ while the loop runs; the count is only of
// sessions not already free.
int GuardEngine::freeUser(const QString& user) {
    int freed = 0;
    const QStringList ids = sessions_.keys();
    for (const QString& id : ids) {
        const Session& s = sessions_[id];
        if (s.user != user || s.free)
            continue;
        free(id);
        ++freed;
    }
    carried_.remove(user);
    return freed;
}

void GuardEngine::accountChanged() {
    Q_EMIT changed();
    Q_EMIT deadlinesChanged();
}

// The user's sessions go without carrying anything; running play is paused before its account is
// deleted.
void GuardEngine::dropUser(const QString& user) {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->user == user)
            it = sessions_.erase(it);
        else
            ++it;
    }
    carried_.remove(user);
    asking_.remove(user);
    if (UserAccount* a = accounts_.take(user)) {
        if (a->playing())
            a->pausePlay(PlayRecord::End::SessionsEnded);
        delete a;
    }
    Q_EMIT changed();
    Q_EMIT deadlinesChanged();
}

// Makes the user's entry on first use.
GuardEngine::Asking& GuardEngine::askingOf(const QString& user) {
    Asking& asking = asking_[user];
    const QDate today = clock_.localNow().date();
    if (asking.day != today) {
        // A new day: nothing asked yet, and yesterday's request is gone with yesterday's time.
        asking = Asking{};
        asking.day = today;
    }
    return asking;
}

// Checks in order: guarded session, allowed minutes, a request still open, today's count, cooling
// down; only a request that passes all counts toward kAsksPerDay.
GuardEngine::Ask GuardEngine::askForTime(const QString& session, int minutes) {
    const auto s = sessions_.constFind(session);
    if (s == sessions_.constEnd() || !accounts_.value(s->user) || ending_)
        return Ask::NotGuarded;
    if (!askableMinutes(minutes))
        return Ask::BadMinutes;
    Asking& asking = askingOf(s->user);
    if (asking.waiting)
        return Ask::Waiting;
    if (asking.asked >= kAsksPerDay)
        return Ask::TooMany;
    if (asking.coolUntilMs && clock_.monotonicMs() < *asking.coolUntilMs)
        return Ask::CoolingDown;
    ++asking.asked;
    asking.waiting = Request{s->user, minutes, clock_.localNow()};
    if (owner_ == Owner::Service)
        qCInfo(lcEngine).noquote()
            << QStringLiteral("%1 asks for %2 more minutes").arg(s->user).arg(minutes);
    Q_EMIT changed();
    return Ask::Asked;
}

// Today's open requests, oldest first by local time asked.
QList<GuardEngine::Request> GuardEngine::requests() const {
    QList<Request> all;
    const QDate today = clock_.localNow().date();
    for (const Asking& asking : asking_) {
        if (asking.waiting && asking.day == today)
            all.append(*asking.waiting);
    }
    std::sort(all.begin(), all.end(),
              [](const Request& a, const Request& b) { return a.asked < b.asked; });
    return all;
}

std::optional<GuardEngine::Request> GuardEngine::requestOf(const QString& user) const {
    const auto asking = asking_.constFind(user);
    if (asking == asking_.constEnd() || asking->day != clock_.localNow().date())
        return std::nullopt;
    return asking->waiting;
}

// Yes grants minutes × 60 seconds (15 minutes gives 900 s) and ends any cool-down; no starts
// kCoolDownMs before the next request.
bool GuardEngine::answerRequest(const QString& user, bool yes) {
    if (!requestOf(user))
        return false;
    Asking& asking = askingOf(user);
    const int minutes = asking.waiting->minutes;
    asking.waiting.reset();
    ++asking.answers;
    asking.lastYes = yes;
    asking.lastMinutes = minutes;
    if (yes) {
        asking.coolUntilMs.reset();
        grant(user, qint64(minutes) * 60);
    } else {
        asking.coolUntilMs = clock_.monotonicMs() + kCoolDownMs;
    }
    if (owner_ == Owner::Service)
        qCInfo(lcEngine).noquote() << QStringLiteral("%1's request of %2 minutes: %3")
                                          .arg(user)
                                          .arg(minutes)
                                          .arg(yes ? QStringLiteral("yes") : QStringLiteral("no"));
    Q_EMIT changed();
    return true;
}

}  // namespace morvaline::engine
