#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>

namespace morvaline::service {

// A login session as systemd-logind knows it.
struct LoginSession {
    QString id;
    uint uid = 0;
    QString user;
    // "user" for the sessions a person uses; logind 256 and later also keeps a "manager"
    // session for each user's service manager, and greeters have their own classes.
    QString sessionClass;

    bool personal() const { return sessionClass.isEmpty() || sessionClass == u"user"; }
};

// systemd-logind on the given bus: its sessions, their coming and going, and sleep.
class Logind : public QObject {
    Q_OBJECT

public:
    explicit Logind(QDBusConnection bus, QObject* parent = nullptr);

    // The sessions open now.
    QList<LoginSession> sessions();
    // The session a process belongs to; empty when it belongs to none.
    QString sessionOfPid(uint pid);
    // The user's graphical session (logind's Display): where a program belongs that the
    // desktop started outside the login session (GNOME and KDE start autostart programs in
    // the user's service manager). Empty when the user has none.
    QString displaySessionOf(uint uid);

Q_SIGNALS:
    void sessionNew(const morvaline::service::LoginSession& session);
    void sessionRemoved(const QString& id);
    void prepareForSleep(bool start);

private Q_SLOTS:
    void onManagerSignal(const QDBusMessage& message);

private:
    bool session(const QDBusObjectPath& path, LoginSession* out);

    QDBusConnection bus_;
};

}  // namespace morvaline::service
