#pragma once

#include "polkitauthority.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace morvaline::engine {
class GuardEngine;
}

namespace morvaline::service {

class Callers;

// The guard engine's face for a parent in their own account, as org.morvaline.Parent1 (the
// contract: src/protocol/org.morvaline.Parent1.xml). Each call is authorised by polkit for the
// caller's connection, after two refusals that never ask it: a guarded user, or any caller from
// a guarded session, so that no prompt for an administrator's password ever shows in the
// child's session. Calls use up the caller's uid's allowance, as the child's do, and a uid has
// only a few checks waiting for polkit at a time.
class ParentService : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr int kChecksPerUid = 4;
    static constexpr int kMostGrantMinutes = 12 * 60;

    ParentService(QDBusConnection bus, QDBusConnection systemBus, Callers& callers,
                  engine::GuardEngine& engine, QString stateDir, QObject* parent = nullptr);

public Q_SLOTS:
    QList<QVariantMap> ListUsers();
    QVariantMap ShowUser(const QString& user);
    qlonglong Grant(const QString& user, int minutes);
    int Free(const QString& user);
    int SetDay(const QString& user, const QVariantMap& values);
    QString GetWeek(const QString& user);
    void SetWeek(const QString& user, const QString& text);
    QList<QVariantMap> Requests();
    void Answer(const QString& user, bool yes);
    QList<QVariantMap> Usage(const QString& user, int days);
    QString Guard(const QString& user, const QVariantMap& options);
    QString Unguard(const QString& user);

Q_SIGNALS:
    // A child's request now waits for a parent's answer.
    void Asked(const QString& user, int minutes);

private:
    // The reply to `call` once done.
    using Work = std::function<QDBusMessage(const QDBusMessage& call)>;
    // Runs `work` for the current call once polkit allows `action` for its caller; the reply
    // (or the refusal) is sent later. The slot's own return value is then not sent.
    void authorised(const char* action, Work work);
    // The guarded users: a folder of the service's own with settings in it.
    QStringList guardedUsers() const;
    bool isGuardedUser(const QString& user) const;
    // The user's week file as it stands; empty when there is none.
    QString weekText(const QString& user) const;
    QVariantMap today(const QString& user);

    QDBusConnection bus_;
    Callers& callers_;
    engine::GuardEngine& engine_;
    QString stateDir_;
    PolkitAuthority polkit_;
    QHash<uint, int> checking_;  // per uid: checks waiting for polkit
};

}  // namespace morvaline::service
