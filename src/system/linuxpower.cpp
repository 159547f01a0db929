#include "linuxpower.h"

#include <QDBusMessage>
#include "logging.h"

namespace morvaline::sys {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kTimeoutMs = 10000;
// SD_LOGIND_SKIP_INHIBITORS (systemd 256 and later).
constexpr quint64 kSkipInhibitors = quint64(1) << 4;
}  // namespace

LinuxPower::LinuxPower(QDBusConnection bus) : bus_(std::move(bus)) {}

bool LinuxPower::call(const QString& method, const QVariantList& args, QString* errorName) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(args);
    // Never ask the user for a password: the guard has no one to ask.
    message.setInteractiveAuthorizationAllowed(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (errorName)
        *errorName = reply.errorName();
    qCWarning(lcSystem).noquote() << method << "refused:" << reply.errorName()
                                  << reply.errorMessage();
    return false;
}

bool LinuxPower::requestShutdown() {
    return call(QStringLiteral("PowerOff"), {false});
}

bool LinuxPower::requestRestart() {
    return call(QStringLiteral("Reboot"), {false});
}

bool LinuxPower::requestForcedShutdown() {
    QString error;
    // Since systemd 257 even root's flags 0 respect block inhibitors; SKIP_INHIBITORS gets
    // past them. An older logind calls the flag invalid: flags 0 ignore inhibitors there.
    if (call(QStringLiteral("PowerOffWithFlags"), {QVariant::fromValue(kSkipInhibitors)}, &error))
        return true;
    if (error == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") &&
        call(QStringLiteral("PowerOffWithFlags"), {QVariant::fromValue<quint64>(0)}, &error))
        return true;
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        return call(QStringLiteral("PowerOff"), {false});
    return false;
}

}  // namespace morvaline::sys
