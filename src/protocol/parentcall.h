#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace morvaline::protocol {

// A call of the service's parent's face (org.morvaline.Parent1). Built here rather than through
// a generated proxy: a call that may wait for a password prompt carries the bus's
// allow-interactive-authorization flag, which Qt's proxies cannot set.
QDBusMessage ParentCall(const QString& method, const QVariantList& args, bool interactive);

// How long a client waits for the reply: a prompt waits for the person at it (polkit itself
// gives up after a few minutes); a call that cannot prompt is answered at once.
inline constexpr int kInteractiveReplyMs = 6 * 60 * 1000;
inline constexpr int kQuietReplyMs = 60 * 1000;
inline int ParentReplyMs(bool interactive) {
    return interactive ? kInteractiveReplyMs : kQuietReplyMs;
}

// The replies' lists and dictionaries as plain Qt values, however the bus delivered them.
QList<QVariantMap> ReplyMaps(const QVariant& value);
QVariantMap ReplyMap(const QVariant& value);

// What an error reply of the parent's face means to its client.
enum class Refusal {
    NotAuthorised,   // polkit said no (or the person dismissed the prompt)
    PasswordNeeded,  // polkit would ask, but the call allowed no prompt
    GuardedCaller,   // a guarded user's account, or a guarded session
    NoService,       // the service is not running
    Busy,            // too many calls of the caller's uid for now: a later one is answered
    Other,           // the service's own reason, in its message
};
Refusal RefusalOf(const QDBusMessage& error);

}  // namespace morvaline::protocol
