/*
 * Turns each `asked` signal from the link into a desktop notice with allow and deny actions whose
 * keys carry the child's name. The notifier's action callback leads back to `onAction`, which
 * reads the key and sends `Answer` to the service with a password prompt allowed. On success it
 * emits `answered`; on failure it shows a second notice with the refusal text.
 */
#include "requestwatcher.h"

#include "parentlink.h"
#include "parenttexts.h"
#include "system/notifier.h"

#include <QDBusMessage>

namespace morvaline::parent {

namespace {
const QString kAllowKey = QStringLiteral("allow:");
const QString kDenyKey = QStringLiteral("deny:");
}  // namespace

RequestWatcher::RequestWatcher(ParentLink& link, sys::Notifier& notifier, QObject* parent)
    : QObject(parent), link_(link), notifier_(notifier) {
    connect(&link_, &ParentLink::asked, this, &RequestWatcher::onAsked);
    // The notifier's `actionInvoked` is pointed at this watcher, so its clicked actions reach
    // `onAction`.
    notifier_.actionInvoked = [this](const QString& key) { onAction(key); };
}

void RequestWatcher::onAsked(const QString& user, int minutes) {
    sys::Notice notice;
    notice.summary = texts::kAskSummary.arg(user);
    notice.body = texts::kAskBody.arg(minutes);
    notice.sound = QStringLiteral("message-new-instant");
    // The user's name travels in the keys: a later request replaces the notice.
    notice.actions = {{kAllowKey + user, texts::kAllow}, {kDenyKey + user, texts::kDeny}};
    notifier_.show(notice);
}

void RequestWatcher::onAction(const QString& key) {
    const bool yes = key.startsWith(kAllowKey);
    // Keys with neither prefix do not belong to this watcher and are ignored.
    if (!yes && !key.startsWith(kDenyKey))
        return;
    // For "allow:anna", `yes` is true and `user` is "anna"; for "deny:anna", `yes` is false.
    const QString user = key.mid(yes ? kAllowKey.size() : kDenyKey.size());
    // Interactive, so polkit's agent may ask for the password before the answer counts.
    link_.call(QStringLiteral("Answer"), {user, yes}, true,
               [this, user, yes](const QDBusMessage& reply) {
                   if (reply.type() == QDBusMessage::ReplyMessage) {
                       Q_EMIT answered(user, yes);
                       return;
                   }
                   sys::Notice failed;
                   failed.summary = texts::kAnswerFailed;
                   failed.body = ParentLink::refusalText(reply);
                   notifier_.show(failed);
               });
}

}  // namespace morvaline::parent
