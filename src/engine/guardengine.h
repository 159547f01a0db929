#pragma once

#include "playrecord.h"
#include "sessionending.h"
#include "sessionstate.h"
#include "timerules/clock.h"
#include "timerules/playaccount.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace morvaline::engine {

class UserAccount;

// What the system says of a session now. Its owner can set each of them, so they may only
// ever pause play.
struct SessionHints {
    bool locked = false;
    bool active = true;  // in front on its seat
    bool idle = false;
    // Since when it is idle, on the monotonic clock; none: since it was told.
    std::optional<qint64> idleSinceMs;
    bool operator==(const SessionHints&) const = default;
};

// A login session to guard, as its owner found it.
struct SessionLogin {
    QString id;
    uint uid = 0;
    QString user;
    // When it was opened, on the monotonic clock; none when nobody knows.
    std::optional<qint64> openedMs;
    SessionHints hints;
};

// The rules in motion: the guarded users and their sessions, each user's account, the start
// deadline of each session as a point in time (the user's, carried across the user's sessions of
// a boot until play starts or a parent frees one), the day look, time up and the end of the
// computer. The service keeps one for every guarded user of the machine; the in-process guard
// one for its user, with its window as the one session. QtCore only: whoever owns it says who
// calls, and does the asking of the machine.
class GuardEngine : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kOffMs = kStartDeadlineMs;

    // The folder of a guarded user's files; empty: not a user to guard.
    using FolderOf = std::function<QString(const QString& user)>;
    enum class Owner {
        // Every guarded user of the machine: only users whose settings have the autostart switch
        // on, sessions told to the journal, each midnight looked at by a timer.
        Service,
        // The user who started the program, its window the one session, which looks at the day
        // with each of its ticks.
        Window,
    };

    // What does not change while time passes: the counts as points on the monotonic clock.
    struct Steady {
        SessionState state;
        qint64 deadline = 0;
        qint64 play = 0;
        bool operator==(const Steady&) const = default;
    };

    GuardEngine(const sys::Clock& clock, FolderOf folderOf, Owner owner, QObject* parent = nullptr);
    ~GuardEngine() override;

    // How sessions are locked and ended where a parent chose that over the power-off; without
    // it, every end of play powers the computer off.
    void useSessionControl(sys::SessionControl* control);
    // What happens at the end of the user's play: the week's choice, where it can be done.
    EndAction endActionOf(const QString& user) const;
    // The session is being locked or ended: when it is to be ended, on the monotonic clock.
    std::optional<qint64> sessionEndsAtMs(const QString& id) const;
    // The session's hints as the system has them now: locked, out of front or idle long enough
    // pause a running period where the parent chose so (never start or resume one); an unlock
    // of a session that is to end locks it again.
    void sessionHints(const QString& id, const SessionHints& hints);

    // The folder of the user's files; empty when the user is not one to guard.
    QString folderOf(const QString& user) const { return folderOf_(user); }

    // The user's account, read (again if somebody changed the file); null when the user is not
    // one to guard or the file can be neither read nor created.
    UserAccount* account(const QString& user);
    // The same, made but not read: its owner reads it and says why not.
    UserAccount* accountUnread(const QString& user);
    // The account as it stands in memory, not read again; null when not made yet.
    UserAccount* accountInMemory(const QString& user) const { return accounts_.value(user); }

    // A session of a guarded user is taken in (`atStart`: found by the first look, when what an
    // earlier run left of its deadline cannot be known). False when it is not one to guard, or
    // already is.
    bool addSession(const SessionLogin& login, bool atStart = false);
    void removeSession(const QString& id);
    bool hasSession(const QString& id) const { return sessions_.contains(id); }
    QStringList sessionIds() const { return sessions_.keys(); }
    // The session's uid and user; empty when it is not guarded.
    uint uidOf(const QString& id) const { return sessions_.value(id).uid; }
    QString userOf(const QString& id) const { return sessions_.value(id).user; }

    // What the session sees now; `steady`, when given, gets what does not change while time
    // passes (the counts as points on the monotonic clock).
    SessionState stateOf(const QString& id, Steady* steady = nullptr);

    // What is left of the session's start deadline now, without a look at the day.
    qint64 deadlineLeftMs(const QString& id) const;

    // The session's commands. False when refused (not allowed now, free, the computer ending).
    bool startPlay(const QString& id);
    qint64 pausePlay(const QString& id);
    // "Вход" with the right password: free until it ends.
    void free(const QString& id);
    // The settings open (the deadline waits) by `holder`, the window that has them.
    void openSettings(const QString& id, const QString& holder);
    QString settingsHolder(const QString& id) const { return sessions_.value(id).holder; }
    // OK: the deadline starts again from the top; cancel: the session is free.
    void closeSettings(const QString& id, bool confirmed);
    // The window holding settings went away: they close, the deadline runs again.
    bool settingsHolderGone(const QString& holder);

    // Every guarded user with a session looked at: a file the parent changed, a new day.
    void lookAtUsers();
    // Running periods saved (the service ends, the machine goes to sleep).
    void saveRunningPeriods();
    // Any deadline or time up that has come is acted on.
    void checkDeadlines();
    // The nearest deadline or end of a period, on the monotonic clock; none while none runs.
    std::optional<qint64> nearestDue() const;
    // The nearest of them that ends in the computer's power-off.
    std::optional<qint64> nearestPowerOffDue() const;
    // Whether the clock lock holds: a session that is not free has it on, and no settings open.
    bool clockLockHolds() const;

    // Every period saved, every deadline stopped, then ended() said once.
    void endComputer(bool restart);

    // The local date now.
    QDate today() const { return clock_.localNow().date(); }

    // The parent's side. Extra time for the user today, counted at once; the seconds left
    // after it, none when the user is not guarded.
    std::optional<qint64> grant(const QString& user, qint64 seconds);
    // "Вход" for each session of the user open now; how many were freed.
    int freeUser(const QString& user);
    // A user's account changed from outside (a parent set the day): the sessions are told and
    // the nearest deadline looked at again.
    void accountChanged();
    // The user is guarded no longer: their sessions and account let go, play counted.
    void dropUser(const QString& user);

    // The child's requests of more time: one waiting at a time, a few a day, none for a while
    // after a "no".
    static constexpr int kAsksPerDay = 3;
    static constexpr qint64 kCoolDownMs = 15 * 60 * 1000;
    static bool askableMinutes(int minutes) {
        return minutes == 15 || minutes == 30 || minutes == 60;
    }
    enum class Ask { Asked, NotGuarded, BadMinutes, Waiting, TooMany, CoolingDown };
    Ask askForTime(const QString& session, int minutes);
    struct Request {
        QString user;
        int minutes = 0;
        QDateTime asked;
    };
    QList<Request> requests() const;
    std::optional<Request> requestOf(const QString& user) const;
    // The parent's answer to the user's waiting request; false when none waits. A yes grants
    // the minutes asked.
    bool answerRequest(const QString& user, bool yes);

Q_SIGNALS:
    // Something a session sees changed.
    void changed();
    // The nearest deadline moved (nearestDue()).
    void deadlinesChanged();
    // The computer is to end now: power off, or restart.
    void ended(bool restart);

private:
    struct Session {
        QString id;
        uint uid = 0;
        QString user;
        SessionHints hints;
        // When it went away (locked, out of front) while play ran; none: it did not.
        std::optional<qint64> awayAtMs;
        // Since when it is idle as far as play goes: not before the period began.
        std::optional<qint64> idleSinceMs;
        // The start deadline: what is left while it stands still, when it comes while it runs
        // (monotonic clock, so time asleep does not count).
        qint64 leftMs = kOffMs;
        std::optional<qint64> dueMs;
        bool free = false;
        QString holder;  // the window that has the settings open
    };

    qint64 leftMs(const Session& s) const;
    // Time up, or nobody started play in time (`deadline`): the computer ends, or the user's
    // sessions where the parent chose so.
    void endPlayOf(const QString& user, bool deadline);
    // The sessions of the user that are not free begin to end; a session that cannot be ended
    // ends the computer.
    void endSessionsOf(const QString& user, EndAction action);
    // When every session of the user is away, while the user plays: play pauses then.
    std::optional<qint64> awayDueMs(const QString& user) const;
    // The user's running period ends, as by the child's own pause; what is left.
    qint64 pauseUser(const QString& user, PlayRecord::End why);
    bool sessionEnding(const QString& id) const { return sessionEnd_ && sessionEnd_->ending(id); }
    void updateDeadline(Session& s);
    void updateDeadlines(const QString& user);
    void scheduleDayLook();

    const sys::Clock& clock_;
    FolderOf folderOf_;
    Owner owner_;
    QHash<QString, Session> sessions_;
    QHash<QString, UserAccount*> accounts_;
    // What was left of a user's start deadline when a session of theirs ended: the user's next
    // session goes on from there, until play starts or a parent frees a session.
    QHash<QString, qint64> carried_;
    bool ending_ = false;
    std::unique_ptr<SessionEnding> sessionEnd_;
    QTimer dayTimer_;
    struct Asking {
        std::optional<Request> waiting;
        QDate day;  // the asks and answers counted are this day's
        int asked = 0;
        std::optional<qint64> coolUntilMs;
        int answers = 0;
        bool lastYes = false;
        int lastMinutes = 0;
    };
    // The user's asking, its counts opened anew on a new day.
    Asking& askingOf(const QString& user);
    QHash<QString, Asking> asking_;
};

}  // namespace morvaline::engine
