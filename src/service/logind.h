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
