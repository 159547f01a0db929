#include "passwordgate.h"

#include "settings/atomicfile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace morvaline::service {

Q_LOGGING_CATEGORY(lcPassword, "morvalined.password", QtInfoMsg)

PasswordGate::PasswordGate(QObject* parent) : QObject(parent) {}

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

bool PasswordGate::submit(const QDBusConnection& bus, const QDBusMessage& call, const QString& name,
                          const QString& countFile, std::function<bool()> isRight, Check answer) {
    User& u = user(name, countFile);
    if (u.waiting)
        return false;
    u.waiting = Pending{bus, call, std::move(isRight), std::move(answer)};
    const qint64 pause = std::min<qint64>(qint64(u.wrong) * kPausePerWrongMs, kLongestPauseMs);
    const qint64 wait = u.sinceWrong.isValid() ? pause - u.sinceWrong.elapsed() : 0;
    QTimer::singleShot(int(std::max<qint64>(0, wait)), this, [this, name] { check(name); });
    return true;
}

void PasswordGate::check(const QString& name) {
    User& u = users_[name];
    if (!u.waiting)
        return;
    Pending p = std::move(*u.waiting);
    u.waiting.reset();
    const bool right = p.isRight();
    const int before = u.wrong;
    if (right) {
        u.wrong = 0;
        u.sinceWrong.invalidate();
    } else {
        u.wrong = std::min(u.wrong + 1, 1000000);
        u.sinceWrong.start();
        qCInfo(lcPassword).noquote()
            << QStringLiteral("a wrong password for %1 (%2 in a row); the next check waits %3 s")
                   .arg(name)
                   .arg(u.wrong)
                   .arg(std::min(u.wrong * kPausePerWrongMs, kLongestPauseMs) / 1000);
    }
    if (u.wrong != before)
        storeCount(u);
    p.bus.send(p.call.createReply(p.answer(right)));
}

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
