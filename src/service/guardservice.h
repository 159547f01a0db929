#pragma once

#include "callers.h"
#include "deadlinewatch.h"
#include "engine/guardengine.h"
#include "parentservice.h"
#include "passwordgate.h"
#include "protocol/guardstate.h"
#include "protocol/names.h"
#include "settings/settingsstore.h"
#include "system/logind.h"
#include "system/poweruntiloff.h"
#include "timerules/clockguard.h"

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace morvaline::sys {
class Clock;
class LoginRecord;
class ClockChanges;
class ClockSetter;
class Power;
}  // namespace morvaline::sys

namespace morvaline::service {

using engine::GuardEngine;
using sys::LoginSession;

using protocol::kObjectPath;
using protocol::kServiceName;

// The guard engine's face on the system bus as org.morvaline.Guard1 (the contract:
// src/protocol/org.morvaline.Guard1.xml, answered through its generated adaptor). Each caller is
// known by the bus (its uid) and logind (its session), never by what it says; only a guarded
// user's own session is answered, within its allowance. The password never leaves the service.
// The rules in motion are the engine's; here are who calls, the password gate, the windows
// that follow a session and what they are told, and logind's sessions handed to the engine.
class GuardService : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr qint64 kOffMs = GuardEngine::kOffMs;
    // Windows of one session that are told of its changes; a newer one takes an older's place.
    static constexpr int kFollowersPerSession = 4;
    // The window holding a session's settings is asked this often whether it is still there
    // (the bus's Ping, which its connection answers by itself), each time given as long again
    // to answer. A window that leaves this many in a row unanswered (stopped, frozen) is taken
    // as gone: the settings close and the start deadline runs again, at most three minutes
    // after the window stopped. A live window answers whatever its dialog is doing, so a parent
    // who takes their time is never cut short; fewer or shorter pings would close the settings
    // of a window that a busy machine merely slowed.
    static constexpr int kHolderPingMs = 60 * 1000;
    static constexpr int kHolderMisses = 2;
    // logind's signals can be lost (a bus that refused them while the service's queue was
    // full), so its sessions are looked at again this often, and this soon after a look that
    // got no answer; a session found so has what is left of its start deadline by logind's
    // time of the login. Both are cheap: one call, or a read of logind's record.
    static constexpr int kSessionLookMs = 60 * 1000;
    static constexpr int kSessionRetryMs = 5 * 1000;

    // `backupPowerOff`, when given, is the deadline watch's own way to power off from its
    // thread while this one is kept busy. `systemBus` is where logind and the bus itself are
    // asked (who calls, which sessions): a connection of the service's own that no caller can
    // fill, so their answers never wait behind a flood of calls to `bus`, with this thread
    // waiting for them (the same as `bus` in tests).
    GuardService(QDBusConnection bus, QDBusConnection systemBus, QString stateDir,
                 const sys::Clock& clock, sys::ClockSetter& clockSetter,
                 sys::ClockChanges& clockChanges, sys::Power& power,
                 std::function<bool()> backupPowerOff = {}, QObject* parent = nullptr);
    ~GuardService() override;

    // logind's own record, read instead of asking logind over the bus where it is kept.
    void useLoginRecord(sys::LoginRecord* record);
    // Picks up the sessions open now and starts following logind.
    void start();
    // The service is ending (or the machine going to sleep): running play periods are saved.
    void saveRunningPeriods();
    // Every guarded user with a session looked at again: a file the parent changed, a new day
    // (refilled and saved). The windows are told what changed. Done at each local midnight.
    void lookAtUsers();
    // A guarded user's settings as the service holds them, a running period counted to this
    // moment; null when not guarded.
    SettingsStore* storeOf(const QString& user);
    GuardEngine& engine() { return engine_; }
    // The parent's face (org.morvaline.Parent1), registered by the owner at kParentPath.
    ParentService& parentFace() { return parent_; }

public Q_SLOTS:
    // The caller's session: guarded, free, offSeconds, offMs, deadlineRuns, playing, remaining,
    // remainingMs, allowed, remainingText, from, to, duration, accountDay, clockLock, autoStart,
    // settingsOpen. The caller is then sent State whenever that changes, until it leaves the bus.
    QVariantMap GetState();
    bool StartPlay();
    qlonglong PausePlay();
    // "Вход": with the password the session is free until it ends.
    bool Enter(const QString& password);
    // With the password: the start deadline waits while the settings are open.
    bool OpenSettings(const QString& password);
    // OK: the deadline starts again from 200; cancel: the session is free.
    void CloseSettings(bool confirmed);
    int ApplySettings(const QString& password, const QString& from, const QString& to,
                      const QString& duration, bool resetRemaining, bool autoStart, bool clockLock);
    int StorePassword(const QString& password, const QString& newPassword);
    int AskForTime(int minutes);
    bool PowerOff();
    bool Reboot();

Q_SIGNALS:
    // A change of the clock was undone (or could not be): the notice's text.
    void ClockNotice(const QString& text);

private:
    // False when it is not one to guard (or already guarded).
    bool addSession(const LoginSession& login, bool atStart = false);
    // logind's sessions looked at again: the ones its signals did not bring are taken in, the
    // ones gone without a signal let go.
    void lookAtSessions(bool atStart = false);
    // Calls from outside a guarded session, and the Counted ones from inside, use up the
    // caller's uid's allowance. A session's play, password and settings methods do not: the
    // password gate answers at once what it will not check, and closing the settings is only
    // the holder's, so a flood of them cannot starve the parent's own "Вход" or OK out of the
    // same uid's allowance.
    enum class Allowance { SessionFree, Counted };
    // The caller's guarded session, or empty; past the allowance, empty with an error reply
    // sent (the slot's own return value is then not sent).
    QString callerSession(Allowance allowance = Allowance::SessionFree);
    QString guardedSessionOf(Callers::Caller& caller);
    // Answers the current call later, through the password gate: `answer` gets whether the
    // password was right. False, with nothing queued, when it cannot wait there.
    bool withPassword(const QString& id, const QString& password, PasswordGate::Check answer);
    // The engine's nearest deadline to the watch, whose timer tells this thread when it comes.
    void scheduleDeadlines();
    void clockChanged();
    void settingsHolderGone(const QString& name);
    void pingSettingsHolders();
    QString countFileOf(const QString& user) const;
    void follow(const QString& name, const QString& session, const GuardEngine::Steady& steady);
    // Tells the windows what changed, once the current event is handled.
    void pushSoon();
    void push();

    QDBusConnection bus_;
    QString stateDir_;
    sys::Logind logind_;
    sys::LoginRecord* record_ = nullptr;
    QTimer sessionLook_;
    Callers callers_;
    PasswordGate gate_;
    std::unique_ptr<sys::Beeper> silent_;
    ClockGuard clockGuard_;
    QTimer rebaseline_;
    sys::PowerUntilOff power_;
    QTimer holderPing_;
    QHash<QString, int> holderMisses_;
    // Sessions that were open while their user was not guarded: guarding the user later takes
    // their next sessions, never one that has run for a while without a window of the guard
    // (its start deadline would be long gone).
    QSet<QString> passedOver_;  // per session: the holder's pings unanswered in a row
    DeadlineWatch watch_;
    GuardEngine engine_;
    struct Follower {
        QString session;
        quint64 since = 0;
        GuardEngine::Steady steady;  // as last told
    };
    QHash<QString, Follower> followers_;
    quint64 followed_ = 0;
    QDBusServiceWatcher* followerWatch_;
    QTimer pushTimer_;
    ParentService parent_;
};

}  // namespace morvaline::service
