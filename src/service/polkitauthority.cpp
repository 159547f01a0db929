/*
 * Asks polkit over the system bus, without blocking, whether the process behind a unique bus name
 * may do an action. The answer goes to a callback once the reply arrives. check() builds a
 * CheckAuthorization call and sends it with a timeout that depends on whether a prompt is allowed.
 * A watcher owned by this object then turns the reply into an Answer.
 */
#include "polkitauthority.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace morvaline::service {

namespace {

// The CheckAuthorization flag bit that lets polkit prompt for authentication; 0 forbids any
// prompt.
constexpr uint kAllowUserInteraction = 1;

}  // namespace

PolkitAuthority::PolkitAuthority(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {}

void PolkitAuthority::check(const QString& busName, const QString& action, bool interactive,
                            Reply reply) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
                                       QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                       QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                       QStringLiteral("CheckAuthorization"));
    // The subject (sa{sv}): the caller's connection, which polkit asks the bus about itself.
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name")
            << QVariantMap{{QStringLiteral("name"), QVariant(busName)}};
    subject.endStructure();
    QDBusArgument details;
    // An empty a{ss} still needs its key and value types, so that the call's signature matches
    // what polkit expects.
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    // Arguments in CheckAuthorization order: subject, action id, details, flags, and an empty
    // cancellation id.
    call << QVariant::fromValue(subject) << action << QVariant::fromValue(details)
         << uint(interactive ? kAllowUserInteraction : 0) << QString();
    if (interactive)
        call.setInteractiveAuthorizationAllowed(true);

    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(call, interactive ? kInteractiveMs : kQuietMs), this);
    // The watcher is a child of this object, so if this object is destroyed first, the callback
    // never runs.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, reply = std::move(reply)] {
        watcher->deleteLater();
        const QDBusMessage answer = watcher->reply();
        // An error reply, a timeout and an answer of unexpected shape all count as Unreachable.
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1) {
            reply(Answer::Unreachable, answer.errorMessage());
            return;
        }
        // (bba{ss}): authorised, a challenge (authentication would authorise), details.
        const QDBusArgument result = answer.arguments().constFirst().value<QDBusArgument>();
        bool authorized = false;
        bool challenge = false;
        QMap<QString, QString> more;
        result.beginStructure();
        result >> authorized >> challenge >> more;
        result.endStructure();
        // Authorised wins over a challenge; a refusal carries "dismissed" only when polkit's
        // details hold a non-empty polkit.dismissed.
        if (authorized)
            reply(Answer::Yes, QString());
        else if (challenge)
            reply(Answer::NeedsPassword, QString());
        else
            reply(Answer::No, more.value(QStringLiteral("polkit.dismissed")).isEmpty()
                                  ? QString()
                                  : QStringLiteral("dismissed"));
    });
}

}  // namespace morvaline::service
