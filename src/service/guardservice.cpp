#include "guardservice.h"

#include "engine/useraccount.h"
#include "guard1adaptor.h"
#include "logging.h"
#include "parent1adaptor.h"
#include "settings/settingstable.h"
#include "system/clockchanges.h"
#include "system/loginrecord.h"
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

// What a session says of itself, for the engine.
engine::SessionHints HintsOf(const LoginSession& login) {
    engine::SessionHints hints;
    hints.locked = login.locked;
    hints.active = login.active;
    hints.idle = login.idle;
    if (login.idle && login.idleSinceUs > 0)
        hints.idleSinceMs = qint64(login.idleSinceUs / 1000);
    return hints;
}

// A user's folder in the service's own: only a plain name, and only once guarded.
GuardEngine::FolderOf GuardedFolders(const QString& stateDir) {
    return [stateDir](const QString& user) -> QString {
        if (user.isEmpty() || user.contains(QLatin1Char('/')) || user.startsWith(QLatin1Char('.')))
            return {};
        const QString folder = QDir(stateDir).filePath(user);
        if (!QFileInfo(folder + QStringLiteral("/") + QLatin1String(kSettingsFileName)).isFile())
            return {};
        return folder;
    };
}

}  // namespace

GuardService::GuardService(QDBusConnection bus, QDBusConnection systemBus, QString stateDir,
                           const sys::Clock& clock, sys::ClockSetter& clockSetter,
                           sys::ClockChanges& clockChanges, sys::Power& power,
                           std::function<bool()> backupPowerOff, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      stateDir_(std::move(stateDir)),
      logind_(systemBus),
      callers_(systemBus, logind_),
      silent_(std::make_unique<SilentBeeper>()),
      clockGuard_(clock, clockSetter, *silent_,
                  [this](const QString& text) { Q_EMIT ClockNotice(text); }),
      power_(power),
      watch_(clock, std::move(backupPowerOff)),
      engine_(clock, GuardedFolders(stateDir_), GuardEngine::Owner::Service),
      followerWatch_(new QDBusServiceWatcher(QString(), bus_,
                                             QDBusServiceWatcher::WatchForUnregistration, this)),
      parent_(bus_, systemBus, callers_, engine_, stateDir_) {
    new Parent1Adaptor(&parent_);
    connect(&logind_, &sys::Logind::sessionNew, this,
            [this](const LoginSession& login) { addSession(login); });
    connect(&logind_, &sys::Logind::sessionChanged, this,
            [this](const LoginSession& login) { engine_.sessionHints(login.id, HintsOf(login)); });
    // Where the parent chose lock or log-out at zero, logind locks and ends the sessions.
    engine_.useSessionControl(&logind_);
    sessionLook_.setSingleShot(true);
    connect(&sessionLook_, &QTimer::timeout, this, [this] { lookAtSessions(); });
    connect(&logind_, &sys::Logind::sessionRemoved, this, [this](const QString& id) {
        holderMisses_.remove(id);
        passedOver_.remove(id);
        engine_.removeSession(id);
    });
    logind_.follow();
    connect(&logind_, &sys::Logind::prepareForSleep, this, [this](bool start) {
        if (start) {
            saveRunningPeriods();
            return;
        }
        // Up again: a power-off refused during the suspend is asked for at once.
        if (power_.begun()) {
            power_.askNow();
            return;
        }
        engine_.checkDeadlines();
        // A sleep may have passed midnight, and the midnight look's timer did not count it.
        lookAtUsers();
    });
    connect(&engine_, &GuardEngine::changed, this, &GuardService::pushSoon);
    connect(&engine_, &GuardEngine::deadlinesChanged, this, &GuardService::scheduleDeadlines);
    connect(&engine_, &GuardEngine::ended, this, [this](bool restart) {
        watch_.standDown();
        power_.begin(restart);
    });
    // The watch's timer is the deadlines' one timer: it tells this thread, and acts itself
    // only when this thread does not.
    connect(&watch_, &DeadlineWatch::due, &engine_, &GuardEngine::checkDeadlines);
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
}

void GuardService::lookAtUsers() {
    engine_.lookAtUsers();
}

void GuardService::saveRunningPeriods() {
    engine_.saveRunningPeriods();
}

SettingsStore* GuardService::storeOf(const QString& user) {
    engine::UserAccount* a = engine_.accountInMemory(user);
    if (!a)
        return nullptr;
    a->remaining();  // a running period counted to this moment
    return &a->store();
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
    passedOver_.intersect(open);
    const QStringList known = engine_.sessionIds();
    for (const QString& id : known) {
        if (!open.contains(id)) {
            qCInfo(lcService).noquote()
                << QStringLiteral("session %1 ended without a word from logind").arg(id);
            holderMisses_.remove(id);
            engine_.removeSession(id);
        }
    }
}

bool GuardService::addSession(const LoginSession& login, bool atStart) {
    if (!login.personal() || passedOver_.contains(login.id) || engine_.hasSession(login.id))
        return false;
    engine::SessionLogin taken{login.id, login.uid, login.user, std::nullopt, HintsOf(login)};
    if (login.startedUs > 0)
        taken.openedMs = qint64(login.startedUs / 1000);
    if (engine_.addSession(taken, atStart))
        return true;
    passedOver_.insert(login.id);
    return false;
}

void GuardService::scheduleDeadlines() {
    watch_.setDue(engine_.nearestDue(), engine_.nearestPowerOffDue());
}

QString GuardService::callerSession(Allowance allowance) {
    Callers::Caller* caller = callers_.of(message().service());
    const QString id = caller ? guardedSessionOf(*caller) : QString();
    if ((id.isEmpty() || allowance == Allowance::Counted) &&
        !callers_.admit(caller ? caller->uid : uint(-1))) {
        sendErrorReply(kLimitsExceeded, QStringLiteral("Too many calls; try again later"));
        return {};
    }
    return id;
}

QString GuardService::guardedSessionOf(Callers::Caller& caller) {
    auto mine = [&](const QString& id) -> QString {
        return !id.isEmpty() && engine_.hasSession(id) && engine_.uidOf(id) == caller.uid
                   ? id
                   : QString();
    };
    if (QString id = mine(caller.session); !id.isEmpty())
        return id;
    // Outside any guarded session of its own (started by the user's service manager, as
    // GNOME and KDE start autostart programs): the user's graphical session.
    return mine(callers_.displayOf(caller));
}

QString GuardService::countFileOf(const QString& user) const {
    return QDir(stateDir_).filePath(user + QStringLiteral("/wrong-passwords"));
}

bool GuardService::withPassword(const QString& id, const QString& password,
                                PasswordGate::Check answer) {
    const QString user = engine_.userOf(id);
    // Longer than any password the boxes take: refused before anything is kept of it.
    if (password.size() > kPasswordMaxLength) {
        gate_.refused(user, id, "longer than any password");
        return false;
    }
    if (!gate_.submit(
            connection(), message(), user, id, countFileOf(user),
            [this, user, password] {
                const engine::UserAccount* a = engine_.account(user);
                return a && password == a->store().password();
            },
            std::move(answer)))
        return false;
    setDelayedReply(true);
    return true;
}

QVariantMap GuardService::GetState() {
    const QString id = callerSession();
    if (id.isEmpty())
        return protocol::GuardState().toMap();
    GuardEngine::Steady steady;
    const protocol::GuardState state{engine_.stateOf(id, &steady)};
    follow(message().service(), id, steady);
    return state.toMap();
}

void GuardService::follow(const QString& name, const QString& session,
                          const GuardEngine::Steady& steady) {
    auto it = followers_.find(name);
    if (it == followers_.end()) {
        // A child's flood of windows costs at most a few followers per session.
        QString oldest;
        quint64 oldestSince = 0;
        int count = 0;
        for (auto f = followers_.cbegin(); f != followers_.cend(); ++f) {
            if (f->session != session)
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
    it->session = session;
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
        GuardEngine::Steady steady;
        const protocol::GuardState state{engine_.stateOf(it->session, &steady)};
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
    const QString id = callerSession();
    if (id.isEmpty() || !engine_.startPlay(id))
        return false;
    // The windows hear of it before the answer: what they heard earlier never comes after it.
    push();
    return true;
}

qlonglong GuardService::PausePlay() {
    const QString id = callerSession();
    if (id.isEmpty())
        return 0;
    const qint64 left = engine_.pausePlay(id);
    push();
    return left;
}

bool GuardService::Enter(const QString& password) {
    const QString id = callerSession();
    if (id.isEmpty())
        return false;
    withPassword(id, password, [this, id](bool right) -> QVariantList {
        if (!right || !engine_.hasSession(id))
            return {false};
        engine_.free(id);
        return {true};
    });
    return false;
}

bool GuardService::OpenSettings(const QString& password) {
    const QString id = callerSession();
    if (id.isEmpty())
        return false;
    const QString owner = message().service();
    withPassword(id, password, [this, id, owner](bool right) -> QVariantList {
        if (!right || !engine_.hasSession(id))
            return {false};
        holderMisses_.insert(id, 0);
        engine_.openSettings(id, owner);
        // A window that goes away with the settings open lets the deadline run again.
        auto* watcher =
            new QDBusServiceWatcher(owner, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this, watcher](const QString& name) {
                    settingsHolderGone(name);
                    watcher->deleteLater();
                });
        clockChanged();
        return {true};
    });
    return false;
}

void GuardService::settingsHolderGone(const QString& name) {
    // The clock lock holds again, as when the parent closes the settings.
    if (engine_.settingsHolderGone(name))
        clockChanged();
}

void GuardService::pingSettingsHolders() {
    const QStringList ids = engine_.sessionIds();
    for (const QString& id : ids) {
        const QString owner = engine_.settingsHolder(id);
        if (owner.isEmpty())
            continue;
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            owner, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"));
        auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ping, kHolderPingMs), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, id, owner] {
            call->deleteLater();
            if (engine_.settingsHolder(id) != owner)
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
                holderMisses_.insert(id, 0);
                return;
            }
            if (++holderMisses_[id] < kHolderMisses)
                return;
            qCWarning(lcService).noquote()
                << "the window holding the settings of session" << id << "of" << engine_.userOf(id)
                << "did not answer" << kHolderMisses << "times in a row; the settings are"
                << "closed and the start deadline runs again";
            settingsHolderGone(owner);
        });
    }
}

void GuardService::CloseSettings(bool confirmed) {
    // Not counted: only the holder's call does anything, so that the child's calls cannot use
    // up the allowance the parent's OK needs, and leave the deadline standing.
    const QString id = callerSession();
    if (id.isEmpty() || engine_.settingsHolder(id) != message().service())
        return;
    engine_.closeSettings(id, confirmed);
    clockChanged();
}

int GuardService::ApplySettings(const QString& password, const QString& from, const QString& to,
                                const QString& duration, bool resetRemaining, bool autoStart,
                                bool clockLock) {
    const QString id = callerSession();
    if (id.isEmpty())
        return int(SettingsAnswer::NotAllowed);
    const QString user = engine_.userOf(id);
    const SettingsInput input{from, to, duration, resetRemaining, autoStart, clockLock};
    withPassword(id, password, [this, user, input](bool right) -> QVariantList {
        engine::UserAccount* a = engine_.account(user);
        if (!right || !a)
            return {int(SettingsAnswer::NotAllowed)};
        const auto answer = morvaline::ApplySettings(input, a->store(), [a] { return a->save(); });
        pushSoon();
        return {int(answer)};
    });
    return int(SettingsAnswer::NotAllowed);
}

int GuardService::StorePassword(const QString& password, const QString& newPassword) {
    const QString id = callerSession();
    if (id.isEmpty() || newPassword.size() > kPasswordMaxLength)
        return int(SettingsAnswer::NotAllowed);
    const QString user = engine_.userOf(id);
    withPassword(id, password, [this, user, newPassword](bool right) -> QVariantList {
        engine::UserAccount* a = engine_.account(user);
        if (!right || !a)
            return {int(SettingsAnswer::NotAllowed)};
        return {int(morvaline::StorePassword(newPassword, a->store(), [a] { return a->save(); }))};
    });
    return int(SettingsAnswer::NotAllowed);
}

int GuardService::AskForTime(int minutes) {
    const QString id = callerSession(Allowance::Counted);
    if (id.isEmpty())
        return int(GuardEngine::Ask::NotGuarded);
    const GuardEngine::Ask answer = engine_.askForTime(id, minutes);
    if (answer == GuardEngine::Ask::Asked)
        Q_EMIT parent_.Asked(engine_.userOf(id), minutes);
    push();
    return int(answer);
}

bool GuardService::PowerOff() {
    if (callerSession(Allowance::Counted).isEmpty())
        return false;
    engine_.endComputer(false);
    return true;
}

bool GuardService::Reboot() {
    if (callerSession(Allowance::Counted).isEmpty())
        return false;
    engine_.endComputer(true);
    return true;
}

void GuardService::clockChanged() {
    // With no lock to keep, or a parent in the settings, what the clock says is taken as is.
    clockGuard_.ClockGuardTick(!engine_.clockLockHolds(), true);
    // A clock that stands changed may be on another day, and the midnight look is due at
    // another moment: the users' day is looked at now, as a window's own check would.
    lookAtUsers();
}

}  // namespace morvaline::service
