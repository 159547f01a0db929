#pragma once

#include "callers.h"
#include "deadlinewatch.h"
#include "passwordgate.h"
#include "protocol/guardstate.h"
#include "protocol/names.h"
#include "settings/settingsstore.h"
#include "system/logind.h"
#include "timerules/clockguard.h"
#include "timerules/playaccount.h"

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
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

namespace morvaline::engine {
class UserAccount;
}

namespace morvaline::service {

using engine::UserAccount;
using sys::LoginSession;

using protocol::kObjectPath;
using protocol::kServiceName;

// The guard's rules for every guarded user, on the system bus as org.morvaline.Guard1 (the
// contract: src/protocol/org.morvaline.Guard1.xml, answered through its generated adaptor).
// Each caller is known by the bus (its uid) and logind (its session), never by what it says;
// only a guarded user's own session is answered. The password never leaves the service.
class GuardService : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr qint64 kOffMs = kStartDeadlineMs;
    // Windows of one session that are told of its changes; a newer one takes an older's place.
    static constexpr int kFollowersPerSession = 4;
    // A refused power-off is asked for again this soon; an accepted one that did not end the
    // service after a minute, again then.
    static constexpr int kPowerRetryMs = 5000;
    static constexpr int kPowerRecheckMs = 60 * 1000;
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

public Q_SLOTS:
    // The caller's session: guarded, free, offSeconds, offMs, deadlineRuns, playing, remaining,
    // remainingMs, allowed, remainingText, from, to, duration, lastDate, clockLock, autoStart,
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
    bool PowerOff();
    bool Reboot();

Q_SIGNALS:
    // A change of the clock was undone (or could not be): the notice's text.
    void ClockNotice(const QString& text);

private:
    struct Session {
        QString id;
        uint uid = 0;
        QString user;
        // The start deadline: what is left while it stands still, when it comes while it runs
        // (monotonic clock, so time asleep does not count).
        qint64 leftMs = kOffMs;
        std::optional<qint64> dueMs;
        bool free = false;
        QString settingsOwner;  // the bus name of the window that has the settings open
        int holderMisses = 0;   // its pings left unanswered in a row
    };

    // `atStart`: found by the service's first look, when it cannot know what an earlier run of
    // it left of the session's deadline.
    // False when it is not one to guard (or already guarded).
    bool addSession(const LoginSession& login, bool atStart = false);
    void removeSession(const QString& id);
    // logind's sessions looked at again: the ones its signals did not bring are taken in, the
    // ones gone without a signal let go.
    void lookAtSessions(bool atStart = false);
    // Calls from outside a guarded session, and the Counted ones from inside, use up the
    // caller's uid's allowance. A session's play, password and settings methods do not: the
    // password gate answers at once what it will not check, and closing the settings is only
    // the holder's, so a flood of them cannot starve the parent's own "Вход" or OK out of the
    // same uid's allowance.
    enum class Allowance { SessionFree, Counted };
    // The caller's guarded session, or null; past the allowance, null with an error reply
    // sent (the slot's own return value is then not sent).
    Session* callerSession(Allowance allowance = Allowance::SessionFree);
    Session* guardedSessionOf(Callers::Caller& caller);
    // Answers the current call later, through the password gate: `answer` gets whether the
    // password was right. False, with nothing queued, when it cannot wait there.
    bool withPassword(const Session& s, const QString& password, PasswordGate::Check answer);
    UserAccount* account(const QString& user);
    qint64 leftMs(const Session& s) const;
    int offSeconds(const Session& s) const;
    void updateDeadline(Session& s);
    void updateDeadlines(const QString& user);
    // The nearest deadline to the watch, whose timer tells this thread when it comes.
    void scheduleDeadlines();
    void checkDeadlines();
    // Every period saved, every deadline stopped, then the power-off (or restart) asked for
    // until the computer is off.
    void endComputer(bool restart);
    void askForPower();
    void clockChanged();
    void settingsOwnerGone(const QString& name);
    void pingSettingsHolders();
    QString countFileOf(const QString& user) const;
    // What of a state does not change with the passing of time: the counts as points on the
    // monotonic clock.
    struct Steady {
        protocol::GuardState state;
        qint64 deadline = 0;
        qint64 play = 0;
        bool operator==(const Steady&) const = default;
    };
    protocol::GuardState stateOf(const Session& s, Steady* steady = nullptr);
    void follow(const QString& name, const Session& s, const Steady& steady);
    // Tells the windows what changed, once the current event is handled.
    void pushSoon();
    void push();
    void scheduleDayLook();

    QDBusConnection bus_;
    QString stateDir_;
    const sys::Clock& clock_;
    sys::Power& power_;
    sys::Logind logind_;
    sys::LoginRecord* record_ = nullptr;
    QTimer sessionLook_;
    Callers callers_;
    PasswordGate gate_;
    std::unique_ptr<sys::Beeper> silent_;
    ClockGuard clockGuard_;
    QTimer rebaseline_;
    QTimer powerRetry_;
    QTimer holderPing_;
    DeadlineWatch watch_;
    QHash<QString, Session> sessions_;
    QHash<QString, UserAccount*> accounts_;
    // What was left of a user's start deadline when a session of theirs ended: the user's next
    // session goes on from there, until play starts or a parent frees a session.
    QHash<QString, qint64> carried_;
    bool poweringOff_ = false;
    bool restart_ = false;
    struct Follower {
        QString session;
        quint64 since = 0;
        Steady steady;  // as last told
    };
    QHash<QString, Follower> followers_;
    quint64 followed_ = 0;
    QDBusServiceWatcher* followerWatch_;
    QTimer pushTimer_;
    QTimer dayTimer_;
};

}  // namespace morvaline::service
