#pragma once

#include "loginsession.h"
#include "power.h"
#include "timerules/sessioncontrol.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <optional>

namespace morvaline::sys {

// systemd-logind on the given bus, the one client of it: its sessions, their coming and going,
// sleep, and the power requests. Never asks anybody for a password (there is no one to ask).
class Logind : public QObject, public Power, public SessionControl {
    Q_OBJECT

public:
    // Questions are given long (logind answers at once, but a busy machine may keep it
    // waiting); a power request less, since a refused or unanswered one is asked again soon.
    static constexpr int kAskTimeoutMs = 25'000;
    static constexpr int kPowerTimeoutMs = 10'000;
    // A session's changed hints are read this long after the first change.
    static constexpr int kChangedLookMs = 200;

    explicit Logind(QDBusConnection bus, QObject* parent = nullptr);

    // From now on the signals below are sent (the service follows logind; windows only ask).
    void follow();

    // The sessions open now; nothing when logind did not answer.
    std::optional<QList<LoginSession>> sessions();
    // The session a process belongs to; empty when it belongs to none.
    QString sessionOfPid(uint pid);
    // The user's graphical session (logind's Display): where a program belongs that the
    // desktop started outside the login session (GNOME and KDE start autostart programs in
    // the user's service manager). Empty when the user has none.
    QString displaySessionOf(uint uid);

    bool requestShutdown() override;
    bool requestRestart() override;
    // Inhibitor locks ignored, as "systemctl poweroff --ignore-inhibitors" asks:
    // PowerOffWithFlags(SKIP_INHIBITORS), flags 0 where that flag is unknown, and
    // PowerOff(false) where PowerOffWithFlags is.
    bool requestForcedShutdown() override;

    // As root: logind's LockSession (a signal to the session's locker), TerminateSession, and
    // KillSession of all its processes with SIGKILL.
    bool lockSession(const QString& id) override;
    bool terminateSession(const QString& id) override;
    bool killSession(const QString& id) override;

Q_SIGNALS:
    void sessionNew(const morvaline::sys::LoginSession& session);
    void sessionRemoved(const QString& id);
    // A session's properties changed (its hints): the session as it stands now.
    void sessionChanged(const morvaline::sys::LoginSession& session);
    void prepareForSleep(bool start);

private Q_SLOTS:
    void onManagerSignal(const QDBusMessage& message);
    void onSessionChanged(const QDBusMessage& message);
    void lookAtChanged();

private:
    // `gone`: the session ended before it was asked (not merely unanswered).
    bool session(const QDBusObjectPath& path, LoginSession* out, bool* gone = nullptr);
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args, int timeoutMs = kAskTimeoutMs) const;
    bool power(const QString& method, const QVariantList& args, QString* errorName = nullptr);
    bool askManager(const QString& method, const QVariantList& args);

    QDBusConnection bus_;
    // Sessions whose hints changed, read once a moment later: a session's owner may change
    // them as fast as logind takes the calls.
    QSet<QString> changedPaths_;
    QTimer changedLook_;
};

}  // namespace morvaline::sys
