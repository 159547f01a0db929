/*
 * Slows down password checks per user: submit queues a check, schedule arms a timer for the first
 * waiting check, and check runs it, replies and schedules the next one. The count of wrong tries
 * in a row sets each pause and is loaded from and written to the user's count file. Tries refused
 * before queueing go through refused, which logs only at each power of two.
 */
#include "passwordgate.h"

#include "settings/atomicfile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace morvaline::service {

// Info and above are logged by default for this category.
Q_LOGGING_CATEGORY(lcPassword, "morvalined.password", QtInfoMsg)

PasswordGate::PasswordGate(QObject* parent) : QObject(parent) {}

// Loads the stored count only on the first use of a name. The countFile given then is the one
// kept.
PasswordGate::User& PasswordGate::user(const QString& name, const QString& countFile) {
    User& u = users_[name];
    if (!u.loaded) {
        u.loaded = true;
        u.countFile = countFile;
        QFile f(countFile);
        // A few digits; anything else counts as none.
        if (f.open(QIODevice::ReadOnly))
            u.wrong = std::clamp(f.read(16).trimmed().toInt(), 0, 1000000);
        // After a restart the pause runs from the start of the service.
        if (u.wrong > 0)
            u.sinceWrong.start();
    }
    return u;
}

// Logs at counts 1, 2, 4, 8 and so on: n & (n-1) is zero only for powers of two. For example, 5
// gives 4, which is non-zero, so nothing is logged.
void PasswordGate::refused(const QString& name, const QString& session, const char* why) {
    User& u = users_[name];
    u.refusedInARow = std::min(u.refusedInARow + 1, 1000000);
    // Each is counted; a flood is written at each doubling of its count, so that it cannot
    // keep the service writing to the journal.
    if ((u.refusedInARow & (u.refusedInARow - 1)) != 0)
        return;
    const QString what = QStringLiteral(
        "a password try for %1 in session %2 was refused "
        "unchecked (%3 in a row): %4");
    qCInfo(lcPassword).noquote()
        << what.arg(name, session).arg(u.refusedInARow).arg(QLatin1String(why));
}

bool PasswordGate::submit(const QDBusConnection& bus, const QDBusMessage& call, const QString& name,
                          const QString& session, const QString& countFile,
                          std::function<bool()> isRight, Check answer) {
    User& u = user(name, countFile);
    const QString from = call.service();
    // One waiting check per D-Bus connection, told apart by the caller's unique bus name.
    const bool again = std::any_of(u.waiting.begin(), u.waiting.end(),
                                   [&](const Pending& p) { return p.call.service() == from; });
    if (again || int(u.waiting.size()) >= kMostWaiting) {
        refused(name, session,
                again ? "a check from the same connection waits already"
                      : "as many checks as may wait do so already");
        return false;
    }
    u.waiting.push_back(Pending{bus, call, session, std::move(isRight), std::move(answer)});
    // Only the first check in an empty queue arms a timer. Later ones are scheduled by check once
    // those ahead of them are done.
    if (u.waiting.size() == 1)
        schedule(name);
    return true;
}

// The pause runs from the last wrong try, not from now. With 3 wrong tries and 1.2 s elapsed, the
// wait is 3000 - 1200 = 1800 ms. With no wrong try the wait is 0.
void PasswordGate::schedule(const QString& name) {
    const User& u = users_[name];
    const qint64 pause = std::min<qint64>(qint64(u.wrong) * kPausePerWrongMs, kLongestPauseMs);
    const qint64 wait = u.sinceWrong.isValid() ? pause - u.sinceWrong.elapsed() : 0;
    QTimer::singleShot(int(std::max<qint64>(0, wait)), this, [this, name] { check(name); });
}

void PasswordGate::check(const QString& name) {
    User& u = users_[name];
    if (u.waiting.empty())
        return;
    Pending p = std::move(u.waiting.front());
    u.waiting.pop_front();
    const bool right = p.isRight();
    const int before = u.wrong;
    // Any checked try, right or wrong, ends a run of refusals, so the logging by doubling starts
    // again at 1.
    u.refusedInARow = 0;
    if (right) {
        u.wrong = 0;
        u.sinceWrong.invalidate();
    } else {
        u.wrong = std::min(u.wrong + 1, 1000000);
        u.sinceWrong.start();
        qCInfo(lcPassword).noquote()
            << QStringLiteral(
                   "a wrong password for %1 in session %2 (%3 in a row); the next "
                   "check waits %4 s")
                   .arg(name, p.session)
                   .arg(u.wrong)
                   .arg(std::min(u.wrong * kPausePerWrongMs, kLongestPauseMs) / 1000);
    }
    // The file is written only when the count changes, so repeated right passwords write nothing.
    if (u.wrong != before)
        storeCount(u);
    p.bus.send(p.call.createReply(p.answer(right)));
    if (!u.waiting.empty())
        schedule(name);
}

// An empty countFile keeps the count in memory only. A count of zero removes the file instead of
// writing "0".
void PasswordGate::storeCount(const User& u) {
    if (u.countFile.isEmpty())
        return;
    QString error;
    if (u.wrong == 0) {
        QFile::remove(u.countFile);
        return;
    }
    if (!WriteFileAtomically(u.countFile, QByteArray::number(u.wrong) + '\n', &error))
        qCWarning(lcPassword).noquote() << "cannot keep the count of wrong passwords:" << error;
}

}  // namespace morvaline::service
