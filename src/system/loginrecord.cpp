/*
 * Lists the open login sessions from logind's own record through libsystemd's sd-login, with no
 * bus involved, and tells when that record changes. The constructor opens a monitor on the
 * "session" category and watches its descriptor with a QSocketNotifier, which emits changed().
 * sessions() asks sd-login for the session ids, then each one's user and class, and reads the
 * start time from logind's file under /run/systemd/sessions. With no monitor, sessions() answers
 * nothing, which callers can tell from an empty list.
 */
#include "loginrecord.h"

#include <QFile>
#include <QSocketNotifier>

#include <pwd.h>
#include <systemd/sd-daemon.h>
#include <systemd/sd-login.h>

#include <cstdlib>
#include <memory>

namespace morvaline::sys {

namespace {

// Deleter for the strings that sd-login allocates with malloc and hands over to the caller.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
using CString = std::unique_ptr<char, Free>;

// A failed lookup or an unknown uid gives an empty name, and sessions() then leaves that session
// out.
QString UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

quint64 StartedUs(const char* id) {
    // logind's own file (root's, under /run), read with a bound all the same.
    QFile file(QStringLiteral("/run/systemd/sessions/") + QString::fromLatin1(id));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 64 KiB is read; a file that cannot be opened gives 0.
    return StartedUsOf(file.read(64 * 1024));
}

}  // namespace

quint64 StartedUsOf(const QByteArray& sessionFile) {
    // The first MONOTONIC= line wins. "MONOTONIC=1234\n" gives 1234: mid(10) skips the ten
    // characters of the key. A value that is not a number gives 0.
    for (const QByteArray& line : sessionFile.split('\n')) {
        if (line.startsWith("MONOTONIC=")) {
            bool ok = false;
            const quint64 us = line.mid(10).trimmed().toULongLong(&ok);
            return ok ? us : 0;
        }
    }
    return 0;
}

LoginRecord::LoginRecord(QObject* parent) : QObject(parent) {
    // sd_booted() is at most 0 when the machine did not boot with systemd. A null monitor_ then
    // makes available() false and sessions() answer nothing.
    if (sd_booted() <= 0 || sd_login_monitor_new("session", &monitor_) < 0) {
        monitor_ = nullptr;
        return;
    }
    notifier_ = new QSocketNotifier(sd_login_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Flushing marks the change as seen; without it the descriptor stays readable and the
        // notifier fires again at once.
        sd_login_monitor_flush(monitor_);
        Q_EMIT changed();
    });
}

LoginRecord::~LoginRecord() {
    // The notifier goes before the monitor, whose unref closes the descriptor it watches.
    delete notifier_;
    if (monitor_)
        sd_login_monitor_unref(monitor_);
}

std::optional<QList<LoginSession>> LoginRecord::sessions() const {
    if (!monitor_)
        return std::nullopt;
    char** ids = nullptr;
    const int count = sd_get_sessions(&ids);
    if (count < 0)
        return std::nullopt;
    QList<LoginSession> result;
    for (int i = 0; i < count; ++i) {
        // Taking each id into a CString frees it on every path, the skipped sessions included.
        CString id(ids[i]);
        uid_t uid = 0;
        // A session that ended between the list and the look is left out.
        if (sd_session_get_uid(id.get(), &uid) < 0)
            continue;
        LoginSession s;
        s.id = QString::fromLatin1(id.get());
        s.uid = uid;
        s.user = UserName(uid);
        // When the class cannot be read it stays empty, and personal() counts the session as a
        // person's.
        if (char* cls = nullptr; sd_session_get_class(id.get(), &cls) >= 0)
            s.sessionClass = QString::fromLatin1(CString(cls).get());
        s.startedUs = StartedUs(id.get());
        if (!s.user.isEmpty())
            result.append(s);
    }
    // Only the array is freed here; its strings were freed one by one in the loop.
    std::free(ids);
    return result;
}

}  // namespace morvaline::sys
