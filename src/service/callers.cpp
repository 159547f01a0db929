/*
 * Resolves a bus caller's unique name to its uid, pid and logind session by asking the bus daemon
 * once, then keeps the answer per name until NameOwnerChanged says that name has gone. The user's
 * graphical session is looked up only on first need and kept in the same entry. Separately, a
 * token bucket per uid rations calls.
 */
#include "callers.h"

#include "system/logind.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <algorithm>

namespace morvaline::service {

namespace {
const QString kBus = QStringLiteral("org.freedesktop.DBus");
constexpr int kTimeoutMs = 25000;
}  // namespace

Callers::Callers(QDBusConnection bus, sys::Logind& logind, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), logind_(logind) {
    bus_.connect(kBus, QStringLiteral("/org/freedesktop/DBus"), kBus,
                 QStringLiteral("NameOwnerChanged"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
}

// The returned pointer points into callers_ and is valid only until the hash is next changed by an
// insert or a removal.
Callers::Caller* Callers::of(const QString& uniqueName) {
    if (auto it = callers_.find(uniqueName); it != callers_.end())
        return &*it;
    QDBusMessage ask =
        QDBusMessage::createMethodCall(kBus, QStringLiteral("/org/freedesktop/DBus"), kBus,
                                       QStringLiteral("GetConnectionCredentials"));
    ask.setArguments({uniqueName});
    // This call blocks for up to 25 s. An error, a timeout or an empty reply caches nothing, so
    // the next call for that name asks again.
    const QDBusMessage reply = bus_.call(ask, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nullptr;
    const QVariantMap credentials = qdbus_cast<QVariantMap>(reply.arguments().first());
    const QVariant uid = credentials.value(QStringLiteral("UnixUserID"));
    const QVariant pid = credentials.value(QStringLiteral("ProcessID"));
    if (!uid.isValid() || !pid.isValid())
        return nullptr;
    Caller caller;
    caller.uid = uid.toUInt();
    caller.pid = pid.toUInt();
    caller.session = logind_.sessionOfPid(caller.pid);
    // Its NameOwnerChanged, should it have gone meanwhile, is handled after this call.
    return &*callers_.insert(uniqueName, caller);
}

const QString& Callers::displayOf(Caller& caller) {
    if (!caller.display)
        caller.display = logind_.displaySessionOf(caller.uid);
    return *caller.display;
}

bool Callers::admit(uint uid) {
    Bucket& b = buckets_[uid];
    if (b.since.isValid()) {
        // Refills by elapsed time, capped at kBurst. For example, 2 tokens and 350 ms give 2 + 350
        // × 10 / 1000 = 5.5. A uid seen for the first time has an invalid timer and keeps all 20.
        b.tokens = std::min(kBurst, b.tokens + b.since.elapsed() * kPerSecond / 1000.0);
    }
    // Restarted on every call, refused ones included, so the next refill counts only from now.
    b.since.start();
    if (b.tokens < 1)
        return false;
    b.tokens -= 1;
    return true;
}

void Callers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    // Only unique names that lost their owner are dropped; a well-known name changing hands is not
    // a cached caller.
    if (newOwner.isEmpty() && name.startsWith(QLatin1Char(':')))
        callers_.remove(name);
}

}  // namespace morvaline::service
