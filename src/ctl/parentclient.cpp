#include "parentclient.h"

#include "protocol/names.h"

namespace morvaline::ctl {

ParentClient::ParentClient(QDBusConnection bus, bool interactive)
    : bus_(std::move(bus)), interactive_(interactive) {}

QDBusMessage ParentClient::call(const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(protocol::kServiceName), QLatin1String(protocol::kParentPath),
        QLatin1String(protocol::kParentInterface), method);
    message.setArguments(args);
    message.setInteractiveAuthorizationAllowed(interactive_);
    return bus_.call(message, QDBus::Block, interactive_ ? kInteractiveMs : kQuietMs);
}

}  // namespace morvaline::ctl
