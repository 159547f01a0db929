#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

namespace morvaline::service {

// Password checks of a guarded user, slowed down: after n wrong passwords in a row the next
// check waits n seconds (a minute at most), so a script's thousand guesses take hours while a
// parent who mistyped waits a moment. The count is kept in a file of the user's, across
// restarts of the service. One check per user waits at a time: a further one is refused at
// once, so nobody can queue work or memory in the service. The caller sees no difference
// between a refusal and a wrong password.
class PasswordGate : public QObject {
    Q_OBJECT

public:
    static constexpr int kPausePerWrongMs = 1000;
    static constexpr int kLongestPauseMs = 60 * 1000;

    // Does what was asked when the password is right; gives the reply's values.
    using Check = std::function<QVariantList(bool right)>;

    explicit PasswordGate(QObject* parent = nullptr);

    // Takes over the reply of `call`: `isRight` decides, `answer` builds the reply. False,
    // with nothing taken over, when a check of `user` already waits.
    bool submit(const QDBusConnection& bus, const QDBusMessage& call, const QString& user,
                const QString& countFile, std::function<bool()> isRight, Check answer);

private:
    struct Pending {
        QDBusConnection bus;
        QDBusMessage call;
        std::function<bool()> isRight;
        Check answer;
    };
    struct User {
        bool loaded = false;
        int wrong = 0;
        QString countFile;
        QElapsedTimer sinceWrong;
        std::optional<Pending> waiting;
    };
    User& user(const QString& name, const QString& countFile);
    void check(const QString& name);
    void storeCount(const User& u);

    QHash<QString, User> users_;
};

}  // namespace morvaline::service
