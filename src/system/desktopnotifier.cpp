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

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

QDBusConnection& DesktopNotifier::bus() {
    if (!bus_)
        bus_ = QDBusConnection::sessionBus();
    return *bus_;
}

void DesktopNotifier::show(const Notice& notice) {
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
    if (!next_ || !bus().isConnected())
        return;
    const std::optional<Notice> notice = *next_;
    next_.reset();
    if (!notice) {
        closeShown();
        return;
    }
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice->critical ? 2 : 1)},
        {QStringLiteral("desktop-entry"), QStringLiteral("morvaline")}};
    if (!notice->sound.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notice->sound);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Morvaline") << shownId_ << QStringLiteral("morvaline")
         << notice->summary << notice->body << QStringList() << hints << qint32(-1);
    waiting_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // No notification daemon: nothing is shown, and the next notice is a new one.
        shownId_ = reply.isValid() ? reply.value() : 0;
        waiting_ = false;
        send();
    });
}

}  // namespace morvaline::sys
