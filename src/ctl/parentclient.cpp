/*
 * Builds each call with protocol::ParentCall from the interactive flag and blocks on the bus for
 * its reply, with a timeout that flag picks.
 */
#include "parentclient.h"

#include "protocol/parentcall.h"

namespace morvaline::ctl {

ParentClient::ParentClient(QDBusConnection bus, bool interactive)
    : bus_(std::move(bus)), interactive_(interactive) {}

QDBusMessage ParentClient::call(const QString& method, const QVariantList& args) {
    return bus_.call(protocol::ParentCall(method, args, interactive_), QDBus::Block,
                     protocol::ParentReplyMs(interactive_));
}

}  // namespace morvaline::ctl
