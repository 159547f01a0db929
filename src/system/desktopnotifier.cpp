/*
 * Shows one notice at a time through the freedesktop notification service on the session bus,
 * without ever blocking. show and withdraw only record the newest wish in next_, and send takes it
 * whenever no call is on its way. send passes Notify the id of the notice already shown, so the
 * daemon replaces it; when the reply comes, it stores the new id, clears waiting_ and calls send
 * again for anything asked meanwhile. A withdrawal closes the shown notice. ActionInvoked signals
 * reach actionInvoked only for ids that this object showed with actions.
 */
#include "desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace morvaline::sys {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

DesktopNotifier::DesktopNotifier(QString desktopEntry, QObject* parent)
    : QObject(parent), desktopEntry_(std::move(desktopEntry)) {}

// Connects to the session bus on first use only, and subscribes to ActionInvoked just once,
// because bus_ stays set afterwards.
QDBusConnection& DesktopNotifier::bus() {
    if (!bus_) {
        bus_ = QDBusConnection::sessionBus();
        // The actions of this program's notices, told to everyone who listens.
        bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
    }
    return *bus_;
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    // Id 0 means nothing was shown. Ids missing from actionIds_ belong to other programs or to
    // notices of ours without actions.
    if (id == 0 || !actionIds_.contains(id) || !actionInvoked)
        return;
    actionInvoked(action);
}

void DesktopNotifier::show(const Notice& notice) {
    // Only the newest wish is kept: if show is called twice while one reply is pending, only the
    // second notice is sent.
    next_ = std::optional<Notice>(notice);
    if (!waiting_)
        send();
}

void DesktopNotifier::withdraw() {
    next_ = std::optional<Notice>();
    if (!waiting_)
        send();
}

void DesktopNotifier::closeShown() {
    if (shownId_ == 0)
        return;
    bus().asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                   QStringLiteral("CloseNotification"))
                    << shownId_);
    shownId_ = 0;
}

void DesktopNotifier::send() {
    // With no connected bus the wish stays in next_ and is tried again on the next show or
    // withdraw.
    if (!next_ || !bus().isConnected())
        return;
    // The outer optional says something was asked; an empty inner optional means a withdrawal.
    const std::optional<Notice> notice = *next_;
    next_.reset();
    if (!notice) {
        closeShown();
        return;
    }
    // In the notification spec, urgency 2 is critical and 1 is normal.
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice->critical ? 2 : 1)},
        {QStringLiteral("desktop-entry"), desktopEntry_}};
    if (!notice->sound.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notice->sound);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QStringList actions;
    // Actions travel as one flat list of key, label pairs.
    for (const NoticeAction& action : notice->actions)
        actions << action.key << action.label;
    // The arguments are the application name, the id to replace (0 asks for a new notice), the
    // icon name, summary, body, actions, hints, and a timeout of -1 for the daemon's default.
    call << QStringLiteral("Morvaline") << shownId_ << QStringLiteral("morvaline")
         << notice->summary << notice->body << actions << hints << qint32(-1);
    // waiting_ is set before the call, so any show or withdraw made before the reply only records
    // its wish.
    waiting_ = true;
    const bool withAction = !actions.isEmpty();
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, withAction](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                // No notification daemon: nothing is shown, and the next notice is a new one.
                shownId_ = reply.isValid() ? reply.value() : 0;
                // Only this program's own notices' actions count; a few are remembered, as a notice
                // replaced by the next keeps its id.
                if (withAction && shownId_ != 0) {
                    actionIds_.insert(shownId_);
                    // The set is kept to eight ids. QSet has no order, so the id dropped is
                    // whichever the set yields first.
                    if (actionIds_.size() > 8)
                        actionIds_.erase(actionIds_.begin());
                }
                waiting_ = false;
                // Sends whatever was asked while this call was on its way.
                send();
            });
}

}  // namespace morvaline::sys
