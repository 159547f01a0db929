/*
 * Builds calls to the guard service's parent face and reads what comes back: ParentCall addresses
 * a method at kParentPath and kParentInterface, ReplyMaps and ReplyMap turn reply values into
 * plain lists and maps, and RefusalOf sorts an error reply into a Refusal.
 */
#include "parentcall.h"

#include "names.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace morvaline::protocol {

QDBusMessage ParentCall(const QString& method, const QVariantList& args, bool interactive) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kParentPath),
                                       QLatin1String(kParentInterface), method);
    message.setArguments(args);
    // With interactive false, a call that would need a password prompt is refused with
    // InteractiveAuthorizationRequired instead of waiting.
    message.setInteractiveAuthorizationAllowed(interactive);
    return message;
}

QList<QVariantMap> ReplyMaps(const QVariant& value) {
    // A value from the bus arrives as a QDBusArgument and needs qdbus_cast; one made in this
    // process already holds the list.
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QList<QVariantMap>>(value);
    return value.value<QList<QVariantMap>>();
}

QVariantMap ReplyMap(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value);
    return value.toMap();
}

Refusal RefusalOf(const QDBusMessage& error) {
    const QString name = error.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return Refusal::PasswordNeeded;
    // AccessDenied is told apart by the start of its message; one starting with neither text falls
    // through to Other.
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")) {
        if (error.errorMessage().startsWith(QLatin1String("not authorised")))
            return Refusal::NotAuthorised;
        if (error.errorMessage().startsWith(QLatin1String("a guarded user's")))
            return Refusal::GuardedCaller;
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Refusal::NoService;
    if (name == QLatin1String("org.freedesktop.DBus.Error.LimitsExceeded"))
        return Refusal::Busy;
    return Refusal::Other;
}

}  // namespace morvaline::protocol
