#pragma once

#include "system/loginsession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace morvaline::service {

using sys::LoginSession;

// systemd-logind on the given bus: its sessions, their coming and going, and sleep.
class Logind : public QObject {
    Q_OBJECT

public:
    explicit Logind(QDBusConnection bus, QObject* parent = nullptr);

    // The sessions open now; nothing when logind did not answer.
    std::optional<QList<LoginSession>> sessions();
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
    // `gone`: the session ended before it was asked (not merely unanswered).
    bool session(const QDBusObjectPath& path, LoginSession* out, bool* gone = nullptr);

    QDBusConnection bus_;
};

}  // namespace morvaline::service
