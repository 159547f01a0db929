#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace morvaline::service {

// polkit's authority, asked over the system bus whether a caller (its unique bus name, which
// polkit resolves to its process and user) may do an action. Plain QtDBus: Debian 12 has no
// polkit binding for Qt 6. Never waits: the answer comes later.
class PolkitAuthority : public QObject {
    Q_OBJECT

public:
    enum class Answer {
        Yes,
        No,
        // Yes after the caller's authentication, which they did not allow to be asked for.
        NeedsPassword,
        // polkit cannot be asked (not running, no answer in time).
        Unreachable,
    };
    using Reply = std::function<void(Answer, const QString& why)>;

    // An interactive check waits for the person at the prompt this long at most.
    static constexpr int kInteractiveMs = 5 * 60 * 1000;
    static constexpr int kQuietMs = 25 * 1000;

    explicit PolkitAuthority(QDBusConnection systemBus, QObject* parent = nullptr);

    void check(const QString& busName, const QString& action, bool interactive, Reply reply);

private:
    QDBusConnection bus_;
};

}  // namespace morvaline::service
