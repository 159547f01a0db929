#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QQueue>

#include <functional>

namespace morvaline::service {

// Password checks, one caller (uid) at a time, slowed down: after a wrong password that uid's
// next check waits a second, so a script gets through at most one guess a second (3600 an
// hour) while a parent who mistyped simply waits a moment. The caller sees no difference
// between a refusal and a wrong password; the answer only comes later.
class PasswordGate : public QObject {
    Q_OBJECT

public:
    static constexpr int kPauseAfterWrongMs = 1000;

    // Checks the password and, when it is right, does what was asked; gives the reply's values.
    using Check = std::function<QVariantList(bool right)>;

    explicit PasswordGate(QObject* parent = nullptr);

    // Takes over the reply of `call`: `isRight` decides, `answer` builds the reply.
    void submit(const QDBusConnection& bus, const QDBusMessage& call, uint uid,
                std::function<bool()> isRight, Check answer);

private:
    struct Pending {
        QDBusConnection bus;
        QDBusMessage call;
        std::function<bool()> isRight;
        Check answer;
    };
    struct Caller {
        QQueue<Pending> queue;
        QElapsedTimer sinceWrong;
        bool busy = false;
    };
    void next(uint uid);

    QHash<uint, Caller> callers_;
};

}  // namespace morvaline::service
