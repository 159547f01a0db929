#include "guardservice.h"

#include "settings/settingstable.h"
#include "system/clockchanges.h"
#include "system/power.h"
#include "system/systemcontrol.h"
#include "useraccount.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace morvaline::service {

namespace {

class SilentBeeper : public sys::Beeper {
public:
    void play(sys::Sound) override {}  // the window beeps with its notice
};

}  // namespace

GuardService::GuardService(QDBusConnection bus, QString stateDir, const sys::Clock& clock,
                           sys::ClockSetter& clockSetter, sys::ClockChanges& clockChanges,
                           sys::Power& power, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      stateDir_(std::move(stateDir)),
      clock_(clock),
      power_(power),
      logind_(bus_),
      silent_(std::make_unique<SilentBeeper>()),
      clockGuard_(clock, clockSetter, *silent_,
                  [this](const QString& text) { Q_EMIT ClockNotice(text); }) {
    connect(&logind_, &Logind::sessionNew, this, &GuardService::addSession);
    connect(&logind_, &Logind::sessionRemoved, this, &GuardService::removeSession);
    connect(&logind_, &Logind::prepareForSleep, this, [this](bool start) {
        if (start)
            saveRunningPeriods();
    });
    connect(&clockChanges, &sys::ClockChanges::clockSet, this, &GuardService::clockChanged);
    // Slow drift (time synchronisation slews the clock) is taken in now and then.
    rebaseline_.setInterval(10 * 60 * 1000);
    connect(&rebaseline_, &QTimer::timeout, this, &GuardService::clockChanged);
}

GuardService::~GuardService() = default;

void GuardService::start() {
    for (const LoginSession& s : logind_.sessions())
        addSession(s);
    clockChanged();
    rebaseline_.start();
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

void GuardService::addSession(const LoginSession& login) {
    if (sessions_.contains(login.id))
        return;
    UserAccount* a = account(login.user);
    if (!a || !a->guarded())
        return;
    Session s;
    s.id = login.id;
    s.uid = login.uid;
    s.user = login.user;
    s.deadline = new QTimer(this);
    s.deadline->setInterval(1000);
    const QString id = login.id;
    connect(s.deadline, &QTimer::timeout, this, [this, id] {
        if (auto it = sessions_.find(id); it != sessions_.end())
            offTick(*it);
    });
    // The user is counted once a day; the session starts counting from 200 at once.
    a->access();
    sessions_.insert(id, s);
    updateDeadline(sessions_[id]);
    QTextStream(stdout) << "morvalined: session " << id << " of " << login.user << " guarded"
                        << Qt::endl;
}

void GuardService::removeSession(const QString& id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end())
        return;
    delete it->deadline;
    const QString user = it->user;
    sessions_.erase(it);
    bool more = false;
    for (const Session& s : std::as_const(sessions_))
        more = more || s.user == user;
    // The last session of the user ended: a running period ends with it, its time kept.
    if (!more) {
        if (UserAccount* a = accounts_.value(user); a && a->playing())
            a->pausePlay();
    }
}

void GuardService::updateDeadline(Session& s) {
    UserAccount* a = accounts_.value(s.user);
    const bool runs = !s.free && s.settingsOwner.isEmpty() && !(a && a->playing()) && !poweringOff_;
    if (runs && !s.deadline->isActive())
        s.deadline->start();
    else if (!runs)
        s.deadline->stop();
}

void GuardService::offTick(Session& s) {
    if (s.offLeft > 0) {
        --s.offLeft;
        return;
    }
    s.deadline->stop();
    endComputer(false);
}

void GuardService::updateDeadlines(const QString& user) {
    for (Session& s : sessions_) {
        if (s.user == user)
            updateDeadline(s);
    }
}

void GuardService::endComputer(bool restart) {
    if (poweringOff_)
        return;
    poweringOff_ = true;
    for (Session& s : sessions_)
        s.deadline->stop();
    for (UserAccount* a : std::as_const(accounts_)) {
        if (a->playing())
            a->pausePlay();
    }
    QTextStream(stdout) << "morvalined: " << (restart ? "restarting" : "powering off") << Qt::endl;
    SilentBeeper beeper;
    (restart ? sys::RestartComputer : sys::ShutDownComputer)(
        power_, beeper, [] {}, [] {});
}

GuardService::Session* GuardService::callerSession() {
    const QString sender = message().service();
    QDBusConnectionInterface* bus = connection().interface();
    const QDBusReply<uint> uid = bus->serviceUid(sender);
    const QDBusReply<uint> pid = bus->servicePid(sender);
    if (uid.isValid() && pid.isValid()) {
        const QString id = logind_.sessionOfPid(pid.value());
        auto it = sessions_.find(id);
        if (!id.isEmpty() && it != sessions_.end() && it->uid == uid.value())
            return &*it;
    }
    return nullptr;
}

void GuardService::withPassword(const Session& s, const QString& password,
                                PasswordGate::Check answer) {
    const QString user = s.user;
    setDelayedReply(true);
    gate_.submit(
        connection(), message(), s.uid,
        [this, user, password] {
            UserAccount* a = account(user);
            return a && password == a->store().table[Password];
        },
        std::move(answer));
}

QVariantMap GuardService::GetState() {
    Session* s = callerSession();
    if (!s)
        return {{QStringLiteral("guarded"), false}};
    UserAccount* a = accounts_.value(s->user);
    const AccessResult access = a->access();
    const SettingsTable& t = a->store().table;
    return {{QStringLiteral("guarded"), true},
            {QStringLiteral("free"), s->free},
            {QStringLiteral("offSeconds"), s->offLeft},
            {QStringLiteral("playing"), a->playing()},
            {QStringLiteral("remaining"), a->remaining()},
            {QStringLiteral("remainingMs"), a->remainingMs()},
            {QStringLiteral("allowed"), access.Allowed},
            {QStringLiteral("remainingText"), access.RemainingText},
            {QStringLiteral("from"), t[AllowedFrom]},
            {QStringLiteral("to"), t[AllowedTo]},
            {QStringLiteral("duration"), t[DailyDuration]},
            {QStringLiteral("clockLock"), IsOn(t[ClockLock])},
            {QStringLiteral("autoStart"), IsOn(t[AutoStart])},
            {QStringLiteral("settingsOpen"), !s->settingsOwner.isEmpty()}};
}

bool GuardService::StartPlay() {
    Session* s = callerSession();
    if (!s || s->free || poweringOff_)
        return false;
    UserAccount* a = accounts_.value(s->user);
    if (!a->startPlay())
        return false;
    // The deadline keeps its count while play runs, in every session of the user.
    updateDeadlines(s->user);
    return true;
}

qlonglong GuardService::PausePlay() {
    Session* s = callerSession();
    if (!s)
        return 0;
    UserAccount* a = accounts_.value(s->user);
    const qint64 left = a->pausePlay();
    updateDeadlines(s->user);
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
    for (Session& s : sessions_) {
        if (s.settingsOwner == name) {
            s.settingsOwner.clear();
            updateDeadline(s);
        }
    }
}

void GuardService::CloseSettings(bool confirmed) {
    Session* s = callerSession();
    if (!s || s->settingsOwner != message().service())
        return;
    s->settingsOwner.clear();
    if (confirmed)
        s->offLeft = kOffSeconds;
    else
        s->free = true;  // the parent ended the guard with the password given
    updateDeadline(*s);
    clockChanged();
}

int GuardService::ApplySettings(const QString& password, const QString& from, const QString& to,
                                const QString& duration, bool resetRemaining, bool autoStart,
                                bool clockLock) {
    using guard::SettingsAnswer;
    Session* s = callerSession();
    if (!s)
        return int(SettingsAnswer::NotAllowed);
    const QString user = s->user;
    const guard::SettingsInput input{from, to, duration, resetRemaining, autoStart, clockLock};
    withPassword(*s, password, [this, user, input](bool right) -> QVariantList {
        UserAccount* a = accounts_.value(user);
        if (!right || !a)
            return {int(SettingsAnswer::NotAllowed)};
        if (const SettingsAnswer fault = CheckSettingsInput(input); fault != SettingsAnswer::Stored)
            return {int(fault)};
        SettingsTable& t = a->store().table;
        const SettingsTable before = t;
        ApplySettingsInput(input, t);
        if (!a->save()) {
            t = before;
            return {int(SettingsAnswer::SaveFailed)};
        }
        return {int(SettingsAnswer::Stored)};
    });
    return int(SettingsAnswer::NotAllowed);
}

int GuardService::StorePassword(const QString& password, const QString& newPassword) {
    using guard::SettingsAnswer;
    Session* s = callerSession();
    if (!s)
        return int(SettingsAnswer::NotAllowed);
    const QString user = s->user;
    withPassword(*s, password, [this, user, newPassword](bool right) -> QVariantList {
        UserAccount* a = accounts_.value(user);
        if (!right || !a)
            return {int(SettingsAnswer::NotAllowed)};
        if (!guard::ValidPassword(newPassword))
            return {int(SettingsAnswer::BadPassword)};
        SettingsTable& t = a->store().table;
        const QString before = t[Password];
        t[Password] = newPassword;
        if (!a->save()) {
            t[Password] = before;
            return {int(SettingsAnswer::SaveFailed)};
        }
        return {int(SettingsAnswer::Stored)};
    });
    return int(SettingsAnswer::NotAllowed);
}

bool GuardService::PowerOff() {
    if (!callerSession())
        return false;
    endComputer(false);
    return true;
}

bool GuardService::Reboot() {
    if (!callerSession())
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
    clockGuard_.ClockGuardTick(settingsOpen || !lockOn, QStringLiteral("JA"));
}

}  // namespace morvaline::service
