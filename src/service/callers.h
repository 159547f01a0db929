#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace morvaline::sys {
class Logind;
}

namespace morvaline::service {

// Who is calling: a connection's uid and process, and the login session it belongs to, asked
// of the bus and logind once per connection and forgotten when the connection goes. A flood of
// calls then costs the service no round trips of its own.
class Callers : public QObject {
    Q_OBJECT

public:
    // Calls beyond a child's own play methods, per uid: a burst, then so many a second.
    static constexpr double kBurst = 20;
    static constexpr double kPerSecond = 10;

    struct Caller {
        uint uid = 0;
        uint pid = 0;
        // The session of the process; empty when it belongs to none.
        QString session;
        // The user's graphical session, asked for only when needed.
        std::optional<QString> display;
    };

    Callers(QDBusConnection bus, sys::Logind& logind, QObject* parent = nullptr);

    // The caller behind a unique bus name; null when the bus cannot tell.
    Caller* of(const QString& uniqueName);
    // The user's graphical session, for a caller whose own session is not a guarded one.
    const QString& displayOf(Caller& caller);
    // Whether one more call of this uid beyond its own play methods is answered now.
    bool admit(uint uid);

private Q_SLOTS:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Bucket {
        double tokens = kBurst;
        QElapsedTimer since;
    };

    QDBusConnection bus_;
    sys::Logind& logind_;
    QHash<QString, Caller> callers_;
    QHash<uint, Bucket> buckets_;
};

}  // namespace morvaline::service
