#pragma once

#include "guard/serviceguard.h"
#include "settings/settingsstore.h"
#include "support/privatebus.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <memory>

namespace morvaline::sys {
struct Platform;
}
namespace morvaline::service {
class GuardService;
}

namespace morvaline::test {

// One entry of logind's ListSessions: (susso).
struct LoginEntry {
    QString id;
    uint uid = 0;
    QString user;
    QString seat;
    QDBusObjectPath path;
};
// A session's User property: (uo).
struct LoginUser {
    uint uid = 0;
    QDBusObjectPath path;
};

// Stand-in for logind's manager: one session, of the test's own process.
class SessionLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    SessionLogin(QString user, uint uid) : user_(std::move(user)), uid_(uid) {}

    // The lock and end requests it got, "LockSession c1" and so on; none of them is done.
    QStringList calls() const;

public Q_SLOTS:
    QList<morvaline::test::LoginEntry> ListSessions();
    QDBusObjectPath GetSessionByPID(uint pid);
    void LockSession(const QString& id) { note(QStringLiteral("LockSession ") + id); }
    void TerminateSession(const QString& id) { note(QStringLiteral("TerminateSession ") + id); }
    void KillSession(const QString& id, const QString&, int) {
        note(QStringLiteral("KillSession ") + id);
    }

private:
    void note(const QString& call);

    QString user_;
    uint uid_;
    mutable QMutex mutex_;
    QStringList calls_;
};

class SessionObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(morvaline::test::LoginUser User READ user)

public:
    SessionObject(QString user, uint uid) : user_(std::move(user)), uid_(uid) {}
    QString id() const { return QStringLiteral("c1"); }
    QString name() const { return user_; }
    LoginUser user() const { return {uid_, QDBusObjectPath(QStringLiteral("/user"))}; }

private:
    QString user_;
    uint uid_;
};

// The guard service in this process, on a private bus, with a stand-in logind whose one session
// is this process's; the settings file of the test is the guarded user's. The windows get a
// client of it, so the same window tests run against the rules kept by the service.
class ServiceRig {
public:
    // `folder` holds the guarded user's rivirev.txt; its name is the user's.
    ServiceRig(const QString& folder, const sys::Platform& platform);
    ~ServiceRig();

    std::unique_ptr<guard::ServiceGuard> client(const sys::Platform& platform);
    // The service's own copy of the user's settings.
    SettingsStore& store();
    // The service looks at its users again (as at midnight) and tells the windows.
    void look();
    // The service acts on every deadline and end of play that has come by its clock.
    void checkDeadlines();
    // What logind was asked to do to the sessions.
    QStringList sessionCalls() const { return login_->calls(); }
    // Returns once the service has handled what reached it before, and the windows have what
    // it sent them.
    void sync();
    // logind's word that the machine goes to sleep (true) or is up again (false).
    void prepareForSleep(bool start);
    // What the service does when it is stopped: running play periods saved.
    void saveRunningPeriods();
    // A parent's answer to the user's request for more time, through the service's engine;
    // false when none waits. The windows are told.
    bool answerRequest(bool yes);

private:
    QString user_;
    PrivateBus bus_;
    QThread loginThread_;
    SessionLogin* login_;
    SessionObject* session_;
    QString loginName_;
    QString serviceName_;
    QString clientName_;
    std::unique_ptr<service::GuardService> service_;
};

// Whether this run tests the windows against the service (MORVALINE_TEST_RULES=service).
bool TestingWithService();

}  // namespace morvaline::test

Q_DECLARE_METATYPE(morvaline::test::LoginEntry)
Q_DECLARE_METATYPE(morvaline::test::LoginUser)
