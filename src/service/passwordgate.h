#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <deque>
#include <functional>

namespace morvaline::service {

// Password checks of a guarded user, slowed down: one at a time, in the order they came, and
// after n wrong passwords in a row the next check waits n seconds (a minute at most), so a
// script's thousand guesses take hours while a parent who mistyped waits a moment. The count is
// kept in a file of the user's, across restarts of the service. A few checks of a user may wait,
// one from each connection: more are refused at once, so nobody can queue work or memory in the
// service, and a guess of the child's kept waiting puts the parent's own after it, never out.
// The caller sees no difference between a refusal and a wrong password; the journal has each
// wrong one and the count of refused ones in a row (at each doubling), with the user and the
// session, never the password.
class PasswordGate : public QObject {
    Q_OBJECT

public:
    static constexpr int kPausePerWrongMs = 1000;
    static constexpr int kLongestPauseMs = 60 * 1000;
    // Checks of one user that may wait at once. A window asks one at a time, so this is room for
    // the parent's window beside a few of the child's processes, with the parent's answered
    // after at most this many pauses.
    static constexpr int kMostWaiting = 4;

    // Does what was asked when the password is right; gives the reply's values.
    using Check = std::function<QVariantList(bool right)>;

    explicit PasswordGate(QObject* parent = nullptr);

    // Takes over the reply of `call`, from the session `session` of `user`: `isRight` decides,
    // `answer` builds the reply. False, with nothing taken over, when it cannot wait: a check
    // from the same connection waits already, or as many as may.
    bool submit(const QDBusConnection& bus, const QDBusMessage& call, const QString& user,
                const QString& session, const QString& countFile, std::function<bool()> isRight,
                Check answer);
    // A try refused before it reached the gate (a password longer than any): journaled as the
    // gate's own refusals are.
    void refused(const QString& user, const QString& session, const char* why);

private:
    struct Pending {
        QDBusConnection bus;
        QDBusMessage call;
        QString session;
        std::function<bool()> isRight;
        Check answer;
    };
    struct User {
        bool loaded = false;
        int wrong = 0;
        int refusedInARow = 0;
        QString countFile;
        QElapsedTimer sinceWrong;
        std::deque<Pending> waiting;
    };
    User& user(const QString& name, const QString& countFile);
    // The first waiting check, once its pause is over.
    void schedule(const QString& name);
    void check(const QString& name);
    void storeCount(const User& u);

    QHash<QString, User> users_;
};

}  // namespace morvaline::service
