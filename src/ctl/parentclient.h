#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace morvaline::ctl {

// Calls of the guard service's parent's face (org.morvaline.Parent1). Messages are built here
// rather than through a generated proxy: a call that may wait for a password prompt carries the
// bus's allow-interactive-authorization flag, which Qt's proxies cannot set.
class ParentClient {
public:
    // A prompt waits for the person at it; polkit itself gives up after a few minutes.
    static constexpr int kInteractiveMs = 6 * 60 * 1000;
    static constexpr int kQuietMs = 60 * 1000;

    ParentClient(QDBusConnection bus, bool interactive);

    bool connected() const { return bus_.isConnected(); }
    // Calls `method` and waits for its reply (or error reply).
    QDBusMessage call(const QString& method, const QVariantList& args = {});

private:
    QDBusConnection bus_;
    bool interactive_;
};

}  // namespace morvaline::ctl
