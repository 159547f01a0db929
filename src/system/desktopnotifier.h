#pragma once

#include "notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>

#include <optional>

namespace morvaline::sys {

// org.freedesktop.Notifications on the session bus. Calls never wait: the id of the shown
// notification arrives with the reply, and what is asked meanwhile waits for it, so each
// notice replaces the one before and a withdrawal reaches the one shown. The session bus is
// reached at the first notice only: most runs of the guard never show one.
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT

public:
    // `desktopEntry` names the program's desktop entry (and its icon) to the notification daemon.
    explicit DesktopNotifier(QString desktopEntry = QStringLiteral("morvaline"),
                             QObject* parent = nullptr);

    void show(const Notice& notice) override;
    void withdraw() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);

private:
    void send();
    void closeShown();

    QDBusConnection& bus();

    QString desktopEntry_;
    std::optional<QDBusConnection> bus_;
    uint shownId_ = 0;
    QSet<uint> actionIds_;  // notices of ours shown with an action
    bool waiting_ = false;
    // Asked while a call was on its way: the notice to show, or nothing (a withdrawal).
    std::optional<std::optional<Notice>> next_;
};

}  // namespace morvaline::sys
