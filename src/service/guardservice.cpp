#include "guardservice.h"

#include "engine/useraccount.h"
#include "guard1adaptor.h"
#include "logging.h"
#include "settings/settingstable.h"
#include "system/clockchanges.h"
#include "system/loginrecord.h"
#include "system/power.h"
#include "timerules/keyfilters.h"
#include "timerules/settingsedit.h"

#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace morvaline::service {

namespace {

const QString kLimitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");

class SilentBeeper : public sys::Beeper {
public:
    void play(sys::Sound) override {}  // the window beeps with its notice
};

}  // namespace

GuardService::GuardService(QDBusConnection bus, QDBusConnection systemBus, QString stateDir,
                           const sys::Clock& clock, sys::ClockSetter& clockSetter,
                           sys::ClockChanges& clockChanges, sys::Power& power,
                           std::function<bool()> backupPowerOff, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      stateDir_(std::move(stateDir)),
      clock_(clock),
      power_(power),
      logind_(systemBus),
      callers_(systemBus, logind_),
      silent_(std::make_unique<SilentBeeper>()),
      clockGuard_(clock, clockSetter, *silent_,
                  [this](const QString& text) { Q_EMIT ClockNotice(text); }),
      watch_(clock, std::move(backupPowerOff)),
      followerWatch_(new QDBusServiceWatcher(QString(), bus_,
                                             QDBusServiceWatcher::WatchForUnregistration, this)) {
    connect(&logind_, &sys::Logind::sessionNew, this,
            [this](const LoginSession& login) { addSession(login); });
    sessionLook_.setSingleShot(true);
    connect(&sessionLook_, &QTimer::timeout, this, [this] { lookAtSessions(); });
    connect(&logind_, &sys::Logind::sessionRemoved, this, &GuardService::removeSession);
    logind_.follow();
    connect(&logind_, &sys::Logind::prepareForSleep, this, [this](bool start) {
        if (start) {
            saveRunningPeriods();
            return;
        }
        // Up again: a power-off refused during the suspend is asked for at once.
        if (poweringOff_) {
            askForPower();
            return;
        }
        checkDeadlines();
        // A sleep may have passed midnight, and the midnight look's timer did not count it.
        lookAtUsers();
    });
    // The watch's timer is the deadlines' one timer: it tells this thread, and acts itself
    // only when this thread does not.
    connect(&watch_, &DeadlineWatch::due, this, &GuardService::checkDeadlines);
    powerRetry_.setSingleShot(true);
    connect(&powerRetry_, &QTimer::timeout, this, &GuardService::askForPower);
    holderPing_.setInterval(kHolderPingMs);
    connect(&holderPing_, &QTimer::timeout, this, &GuardService::pingSettingsHolders);
    connect(&clockChanges, &sys::ClockChanges::clockSet, this, &GuardService::clockChanged);
    // Slow drift (time synchronisation slews the clock) is taken in now and then.
    rebaseline_.setInterval(10 * 60 * 1000);
    connect(&rebaseline_, &QTimer::timeout, this, &GuardService::clockChanged);
    pushTimer_.setSingleShot(true);
    pushTimer_.setInterval(0);
    connect(&pushTimer_, &QTimer::timeout, this, &GuardService::push);
    // The bus contract's adaptor: it answers for this object, and relays ClockNotice.
    new Guard1Adaptor(this);
    dayTimer_.setSingleShot(true);
    connect(&dayTimer_, &QTimer::timeout, this, &GuardService::lookAtUsers);
    connect(followerWatch_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& name) {
                followers_.remove(name);
                followerWatch_->removeWatchedService(name);
            });
}

GuardService::~GuardService() = default;

void GuardService::useLoginRecord(sys::LoginRecord* record) {
    record_ = record;
    if (record_)
        connect(record_, &sys::LoginRecord::changed, this, [this] { lookAtSessions(); });
}

void GuardService::start() {
    lookAtSessions(true);
    clockChanged();
    rebaseline_.start();
    holderPing_.start();
    scheduleDayLook();
}

void GuardService::lookAtUsers() {
    QSet<QString> users;
    for (const Session& s : std::as_const(sessions_))
        users.insert(s.user);
    for (const QString& user : std::as_const(users)) {
        if (UserAccount* a = account(user))
            a->access();
    }
    pushSoon();
    scheduleDayLook();
}

void GuardService::scheduleDayLook() {
    // Just past the next local midnight; at least hourly, so that a suspend, a clock change or
    // a change of time zone never leaves it far off.
    const QDateTime now = clock_.localNow();
    const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    dayTimer_.start(int(std::clamp<qint64>(toMidnight + 1000, 1000, 60 * 60 * 1000)));
}

void GuardService::saveRunningPeriods() {
    for (UserAccount* a : std::as_const(accounts_)) {
        if (a->playing())
            a->save();
    }
}

SettingsStore* GuardService::storeOf(const QString& user) {
    UserAccount* a = accounts_.value(user);
    if (!a)
        return nullptr;
    a->remaining();  // a running period counted to this moment
    return &a->store();
}

UserAccount* GuardService::account(const QString& user) {
    if (user.isEmpty() || user.contains(QLatin1Char('/')) || user.startsWith(QLatin1Char('.')))
        return nullptr;
    const QString folder = QDir(stateDir_).filePath(user);
    if (!QFileInfo(folder + QStringLiteral("/") + QLatin1String(kSettingsFileName)).isFile())
        return nullptr;
    UserAccount*& a = accounts_[user];
    if (!a) {
        a = new UserAccount(user, folder, clock_, this);
        connect(a, &UserAccount::timeUp, this, [this] { endComputer(false); });
    }
    if (!a->load())
        return nullptr;
    return a;
}

void GuardService::lookAtSessions(bool atStart) {
    const bool fromRecord = record_ && record_->available();
    const std::optional<QList<LoginSession>> found =
        fromRecord ? record_->sessions() : logind_.sessions();
    if (!found) {
        qCWarning(lcService) << "logind's sessions could not be looked at; again in"
                             << kSessionRetryMs / 1000 << "s";
        sessionLook_.start(kSessionRetryMs);
        return;
    }
    sessionLook_.start(kSessionLookMs);
    QSet<QString> open;
    for (const LoginSession& login : *found) {
        open.insert(login.id);
        // The record is how sessions come where logind keeps it; asked over the bus, a session
        // found by the look is one whose signal was lost.
        if (addSession(login, atStart) && !atStart && !fromRecord)
            qCInfo(lcService).noquote()
                << QStringLiteral("session %1 of %2 was found by a look at logind's sessions")
                       .arg(login.id, login.user);
    }
    const QStringList known = sessions_.keys();
    for (const QString& id : known) {
        if (!open.contains(id)) {
            qCInfo(lcService).noquote()
                << QStringLiteral("session %1 ended without a word from logind").arg(id);
            removeSession(id);
        }
    }
}

bool GuardService::addSession(const LoginSession& login, bool atStart) {
    if (sessions_.contains(login.id) || !login.personal())
        return false;
    UserAccount* a = account(login.user);
    if (!a || !a->guarded())
        return false;
    Session s;
    s.id = login.id;
    s.uid = login.uid;
    s.user = login.user;
    // The start deadline is the user's: a new session goes on from what an ended one left,
    // and from any other session of the user still counting.
    if (auto it = carried_.constFind(login.user); it != carried_.constEnd())
        s.leftMs = std::min(s.leftMs, *it);
    for (const Session& other : std::as_const(sessions_)) {
        if (other.user == login.user && !other.free)
            s.leftMs = std::min(s.leftMs, leftMs(other));
    }
    // The deadline runs from logind's time of the login, not from when the service heard of
    // it: a session found late has only what is left. A session older than the deadline when
    // the service starts was open before this run of it (restarted, upgraded), which may have
    // let it be: it gets the whole deadline, as it would have without the time.
    if (login.startedUs > 0) {
        const qint64 age =
            std::max<qint64>(0, clock_.monotonicMs() - qint64(login.startedUs / 1000));
        if (!atStart || age < kOffMs)
            s.leftMs = std::min(s.leftMs, std::max<qint64>(0, kOffMs - age));
    }
    // The user is counted once a day.
    a->access();
    const QString id = login.id;
    sessions_.insert(id, s);
    updateDeadline(sessions_[id]);
    qCInfo(lcService).noquote() << QStringLiteral("session %1 of %2 guarded: %3 s to start")
                                       .arg(id, login.user)
                                       .arg(offSeconds(sessions_[id]));
    return true;
}

void GuardService::removeSession(const QString& id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end())
        return;
    const QString user = it->user;
    if (!it->free) {
        const qint64 left = leftMs(*it);
        auto carried = carried_.find(user);
        carried_.insert(user, carried == carried_.end() ? left : std::min(*carried, left));
    }
    sessions_.erase(it);
    pushSoon();
    bool more = false;
    for (const Session& s : std::as_const(sessions_))
        more = more || s.user == user;
    // The last session of the user ended: a running period ends with it, its time kept.
    if (!more) {
        if (UserAccount* a = accounts_.value(user); a && a->playing())
            a->pausePlay();
    }
    scheduleDeadlines();
}

qint64 GuardService::leftMs(const Session& s) const {
    if (!s.dueMs)
        return s.leftMs;
    return std::max<qint64>(0, *s.dueMs - clock_.monotonicMs());
}

int GuardService::offSeconds(const Session& s) const {
    return DeadlineSeconds(leftMs(s));
}

void GuardService::updateDeadline(Session& s) {
    UserAccount* a = accounts_.value(s.user);
    const bool runs = !s.free && s.settingsOwner.isEmpty() && !(a && a->playing()) && !poweringOff_;
    if (runs && !s.dueMs) {
        s.dueMs = clock_.monotonicMs() + s.leftMs;
    } else if (!runs && s.dueMs) {
        s.leftMs = leftMs(s);
        s.dueMs.reset();
    }
    scheduleDeadlines();
    pushSoon();
}

void GuardService::updateDeadlines(const QString& user) {
    for (Session& s : sessions_) {
        if (s.user == user)
            updateDeadline(s);
    }
}

void GuardService::scheduleDeadlines() {
    std::optional<qint64> nearest;
    auto take = [&nearest](std::optional<qint64> due) {
        if (due && (!nearest || *due < *nearest))
            nearest = due;
    };
    if (!poweringOff_) {
        for (const Session& s : std::as_const(sessions_))
            take(s.dueMs);
        for (const UserAccount* a : std::as_const(accounts_))
            take(a->endMs());
    }
    watch_.setDue(nearest);
}

void GuardService::checkDeadlines() {
    if (poweringOff_)
        return;
    const qint64 now = clock_.monotonicMs();
    for (const Session& s : std::as_const(sessions_)) {
        if (s.dueMs && now >= *s.dueMs) {
            qCInfo(lcService).noquote()
                << QStringLiteral("session %1 of %2: nobody started play in time")
                       .arg(s.id, s.user);
            endComputer(false);
            return;
        }
    }
    for (UserAccount* a : std::as_const(accounts_)) {
        if (const auto end = a->endMs(); end && now >= *end) {
            a->checkTime();  // time up: it says so, and the computer ends
            pushSoon();
            if (poweringOff_)
                return;
        }
    }
    scheduleDeadlines();
}

void GuardService::endComputer(bool restart) {
    if (poweringOff_)
        return;
    poweringOff_ = true;
    restart_ = restart;
    watch_.standDown();
    for (Session& s : sessions_)
        updateDeadline(s);
    for (UserAccount* a : std::as_const(accounts_)) {
        if (a->playing())
            a->pausePlay();
    }
    qCInfo(lcService) << (restart ? "restarting" : "powering off");
    askForPower();
}

void GuardService::askForPower() {
    if (!poweringOff_)
        return;
    // The polite request first, then the one past every inhibitor (a child's block lock
    // included); a refusal (a suspend in progress, say) is never final.
    const bool accepted = restart_ ? (power_.requestRestart() || power_.requestForcedShutdown())
                                   : (power_.requestShutdown() || power_.requestForcedShutdown());
    if (!accepted)
        qCWarning(lcService) << "the power-off was refused; asking again in" << kPowerRetryMs / 1000
                             << "s";
    powerRetry_.start(accepted ? kPowerRecheckMs : kPowerRetryMs);
}

GuardService::Session* GuardService::callerSession(Allowance allowance) {
    Callers::Caller* caller = callers_.of(message().service());
    Session* s = caller ? guardedSessionOf(*caller) : nullptr;
    if ((!s || allowance == Allowance::Counted) &&
        !callers_.admit(caller ? caller->uid : uint(-1))) {
        sendErrorReply(kLimitsExceeded, QStringLiteral("Too many calls; try again later"));
        return nullptr;
    }
    return s;
}

GuardService::Session* GuardService::guardedSessionOf(Callers::Caller& caller) {
    auto mine = [&](const QString& id) -> Session* {
        auto it = sessions_.find(id);
        return !id.isEmpty() && it != sessions_.end() && it->uid == caller.uid ? &*it : nullptr;
    };
    if (Session* s = mine(caller.session))
        return s;
    // Outside any guarded session of its own (started by the user's service manager, as
    // GNOME and KDE start autostart programs): the user's graphical session.
    return mine(callers_.displayOf(caller));
}

QString GuardService::countFileOf(const QString& user) const {
    return QDir(stateDir_).filePath(user + QStringLiteral("/wrong-passwords"));
}

bool GuardService::withPassword(const Session& s, const QString& password,
                                PasswordGate::Check answer) {
    const QString user = s.user;
    // Longer than any password the boxes take: refused before anything is kept of it.
    if (password.size() > kPasswordMaxLength) {
        gate_.refused(user, s.id, "longer than any password");
        return false;
    }
    if (!gate_.submit(
            connection(), message(), user, s.id, countFileOf(user),
            [this, user, password] {
                UserAccount* a = account(user);
                return a && password == a->store().table[Password];
            },
            std::move(answer)))
        return false;
    setDelayedReply(true);
    return true;
}

protocol::GuardState GuardService::stateOf(const Session& s, Steady* steady) {
    UserAccount* a = accounts_.value(s.user);
    const AccessResult access = a->access();
    const SettingsTable& t = a->store().table;
    protocol::GuardState state;
    state.guarded = true;
    state.free = s.free;
    state.playing = a->playing();
    state.settingsOpen = !s.settingsOwner.isEmpty();
    state.deadlineRuns = s.dueMs.has_value();
    state.from = t[AllowedFrom];
    state.to = t[AllowedTo];
    state.duration = t[DailyDuration];
    state.lastDate = t[LastDate];
    state.clockLock = IsOn(t[ClockLock]);
    state.autoStart = IsOn(t[AutoStart]);
    state.week = a->weekInForce();  // access() above looked at the file
    if (steady) {
        // Where the counts stand against the monotonic clock: unchanged while time passes.
        steady->state = state;
        steady->deadline = s.dueMs ? *s.dueMs : s.leftMs;
        steady->play = a->endMs() ? *a->endMs() : a->remainingMs();
    }
    state.offMs = leftMs(s);
    state.offSeconds = offSeconds(s);
    state.remaining = a->remaining();
    state.remainingMs = a->remainingMs();
    state.allowed = access.Allowed;
    state.remainingText = access.RemainingText;
    return state;
}

QVariantMap GuardService::GetState() {
    Session* s = callerSession();
    if (!s)
        return protocol::GuardState().toMap();
    Steady steady;
    const protocol::GuardState state = stateOf(*s, &steady);
    follow(message().service(), *s, steady);
    return state.toMap();
}

void GuardService::follow(const QString& name, const Session& s, const Steady& steady) {
    auto it = followers_.find(name);
    if (it == followers_.end()) {
        // A child's flood of windows costs at most a few followers per session.
        QString oldest;
        quint64 oldestSince = 0;
        int count = 0;
        for (auto f = followers_.cbegin(); f != followers_.cend(); ++f) {
            if (f->session != s.id)
                continue;
            ++count;
            if (oldest.isEmpty() || f->since < oldestSince) {
                oldest = f.key();
                oldestSince = f->since;
            }
        }
        if (count >= kFollowersPerSession) {
            followers_.remove(oldest);
            followerWatch_->removeWatchedService(oldest);
        }
        it = followers_.insert(name, Follower{});
        followerWatch_->addWatchedService(name);
    }
    it->session = s.id;
    it->since = ++followed_;
    it->steady = steady;
}

void GuardService::pushSoon() {
    if (!followers_.isEmpty())
        pushTimer_.start();
}

void GuardService::push() {
    pushTimer_.stop();
    for (auto it = followers_.begin(); it != followers_.end(); ++it) {
        auto s = sessions_.constFind(it->session);
        protocol::GuardState state;
        Steady steady;
        if (s != sessions_.constEnd())
            state = stateOf(*s, &steady);
        if (steady == it->steady)
            continue;
        it->steady = steady;
        // To that window alone: the bus drops what a window does not read, never the service.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            it.key(), QLatin1String(kObjectPath), QLatin1String(protocol::kInterface),
            QStringLiteral("State"));
        signal << state.toMap();
        bus_.send(signal);
    }
}

bool GuardService::StartPlay() {
    Session* s = callerSession();
    if (!s || s->free || poweringOff_)
        return false;
    UserAccount* a = accounts_.value(s->user);
    if (!a->startPlay())
        return false;
    carried_.remove(s->user);
    // The deadline keeps its count while play runs, in every session of the user.
    updateDeadlines(s->user);
    // The windows hear of it before the answer: what they heard earlier never comes after it.
    push();
    return true;
}

qlonglong GuardService::PausePlay() {
    Session* s = callerSession();
    if (!s)
        return 0;
    UserAccount* a = accounts_.value(s->user);
    const qint64 left = a->pausePlay();
    updateDeadlines(s->user);
    push();
    return left;
}

bool GuardService::Enter(const QString& password) {
    Session* s = callerSession();
    if (!s)
        return false;
    const QString id = s->id;
    withPassword(*s, password, [this, id](bool right) -> QVariantList {
        auto it = sessions_.find(id);
        if (!right || it == sessions_.end())
            return {false};
        it->free = true;
        carried_.remove(it->user);
        if (UserAccount* a = accounts_.value(it->user); a && a->playing())
            a->pausePlay();
        updateDeadline(*it);
        return {true};
    });
    return false;
}

bool GuardService::OpenSettings(const QString& password) {
    Session* s = callerSession();
    if (!s)
        return false;
    const QString id = s->id;
    const QString owner = message().service();
    withPassword(*s, password, [this, id, owner](bool right) -> QVariantList {
        auto it = sessions_.find(id);
        if (!right || it == sessions_.end())
            return {false};
        it->settingsOwner = owner;
        it->holderMisses = 0;
        updateDeadline(*it);
        // A window that goes away with the settings open lets the deadline run again.
        auto* watcher =
            new QDBusServiceWatcher(owner, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this, watcher](const QString& name) {
                    settingsOwnerGone(name);
                    watcher->deleteLater();
                });
        clockChanged();
        return {true};
    });
    return false;
}

void GuardService::settingsOwnerGone(const QString& name) {
    bool closed = false;
    for (Session& s : sessions_) {
        if (s.settingsOwner == name) {
            s.settingsOwner.clear();
            updateDeadline(s);
            closed = true;
        }
    }
    // The clock lock holds again, as when the parent closes the settings.
    if (closed)
        clockChanged();
}

void GuardService::pingSettingsHolders() {
    for (const Session& s : std::as_const(sessions_)) {
        if (s.settingsOwner.isEmpty())
            continue;
        const QString id = s.id;
        const QString owner = s.settingsOwner;
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            owner, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"));
        auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ping, kHolderPingMs), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, id, owner] {
            call->deleteLater();
            auto it = sessions_.find(id);
            if (it == sessions_.end() || it->settingsOwner != owner)
                return;
            const QDBusError error = call->error();
            // Only silence is a miss: a ping the bus refused says nothing of the window.
            const bool silent =
                error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
                error.type() == QDBusError::TimedOut ||
                error.type() == QDBusError::ServiceUnknown ||
                error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
            if (!silent) {
                if (call->isError())
                    qCWarning(lcService).noquote()
                        << "cannot ask the window holding the settings of session" << id
                        << "whether it answers:" << error.name() << error.message();
                it->holderMisses = 0;
                return;
            }
            if (++it->holderMisses < kHolderMisses)
                return;
            qCWarning(lcService).noquote()
                << "the window holding the settings of session" << id << "of" << it->user
                << "did not answer" << kHolderMisses << "times in a row; the settings are"
                << "closed and the start deadline runs again";
            settingsOwnerGone(owner);
        });
    }
}

void GuardService::CloseSettings(bool confirmed) {
    // Not counted: only the holder's call does anything, so that the child's calls cannot use
    // up the allowance the parent's OK needs, and leave the deadline standing.
    Session* s = callerSession();
    if (!s || s->settingsOwner != message().service())
        return;
    s->settingsOwner.clear();
    if (confirmed)
        s->leftMs = kOffMs;
    else
        s->free = true;  // the parent ended the guard with the password given
    carried_.remove(s->user);
    updateDeadline(*s);
    clockChanged();
}

int GuardService::ApplySettings(const QString& password, const QString& from, const QString& to,
                                const QString& duration, bool resetRemaining, bool autoStart,
                                bool clockLock) {
    Session* s = callerSession();
    if (!s)
        return int(SettingsAnswer::NotAllowed);
    const QString user = s->user;
    const SettingsInput input{from, to, duration, resetRemaining, autoStart, clockLock};
    withPassword(*s, password, [this, user, input](bool right) -> QVariantList {
        UserAccount* a = accounts_.value(user);
        if (!right || !a)
            return {int(SettingsAnswer::NotAllowed)};
        const auto answer =
            morvaline::ApplySettings(input, a->store().table, [a] { return a->save(); });
        pushSoon();
        return {int(answer)};
    });
    return int(SettingsAnswer::NotAllowed);
}

int GuardService::StorePassword(const QString& password, const QString& newPassword) {
    Session* s = callerSession();
    if (!s || newPassword.size() > kPasswordMaxLength)
        return int(SettingsAnswer::NotAllowed);
    const QString user = s->user;
    withPassword(*s, password, [this, user, newPassword](bool right) -> QVariantList {
        UserAccount* a = accounts_.value(user);
        if (!right || !a)
            return {int(SettingsAnswer::NotAllowed)};
        return {int(
            morvaline::StorePassword(newPassword, a->store().table, [a] { return a->save(); }))};
    });
    return int(SettingsAnswer::NotAllowed);
}

bool GuardService::PowerOff() {
    Session* s = callerSession(Allowance::Counted);
    if (!s)
        return false;
    endComputer(false);
    return true;
}

bool GuardService::Reboot() {
    Session* s = callerSession(Allowance::Counted);
    if (!s)
        return false;
    endComputer(true);
    return true;
}

void GuardService::clockChanged() {
    bool lockOn = false;
    bool settingsOpen = false;
    for (const Session& s : std::as_const(sessions_)) {
        if (!s.settingsOwner.isEmpty())
            settingsOpen = true;
        if (s.free)
            continue;
        if (UserAccount* a = accounts_.value(s.user); a && IsOn(a->store().table[ClockLock]))
            lockOn = true;
    }
    // With no lock to keep, or a parent in the settings, what the clock says is taken as is.
    clockGuard_.ClockGuardTick(settingsOpen || !lockOn, true);
    // A clock that stands changed may be on another day, and the midnight look is due at
    // another moment: the users' day is looked at now, as a window's own check would.
    lookAtUsers();
}

}  // namespace morvaline::service
