#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace morvaline::ctl {

// The command's calls of the guard service's parent's face, one at a time.
class ParentClient {
public:
    ParentClient(QDBusConnection bus, bool interactive);

    bool connected() const { return bus_.isConnected(); }
    // Calls `method` and waits for its reply (or error reply).
    QDBusMessage call(const QString& method, const QVariantList& args = {});

private:
    QDBusConnection bus_;
    bool interactive_;
};

}  // namespace morvaline::ctl
