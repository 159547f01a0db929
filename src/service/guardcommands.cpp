#include "guardcommands.h"

#include "settings/settingsstore.h"
#include "timerules/keyfilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace morvaline::service {

namespace {

struct Account {
    bool found = false;
    QString home;
};

Account LookUp(const QString& user) {
    const passwd* pw = getpwnam(user.toLocal8Bit().constData());
    if (!pw)
        return {};
    return {true, QString::fromLocal8Bit(pw->pw_dir)};
}

// Reads one line without echo when the input is a terminal.
QString ReadSecret(QTextStream& in, QTextStream& out, const QString& prompt) {
    out << prompt << Qt::flush;
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        out << Qt::endl;
    }
    return line;
}

// The password as the boxes take it; empty when they would not take it.
QString Normalize(const QString& typed) {
    return TypePassword(typed).value_or(QString());
}

}  // namespace

int GuardUser(const QString& user, const GuardPaths& paths, QTextStream& in, QTextStream& out,
              QTextStream& err) {
    const Account account = LookUp(user);
    if (!account.found || user.contains(QLatin1Char('/')) || user.startsWith(QLatin1Char('.'))) {
        err << "morvalined: no such user: " << user << Qt::endl;
        return 1;
    }
    const QString folder = QDir(paths.stateDir).filePath(user);
    const QString ownConfig = paths.configHome.isEmpty()
                                  ? QDir(account.home).filePath(QStringLiteral(".config"))
                                  : paths.configHome;
    const QString ownFile = QDir(ownConfig).filePath(QStringLiteral("morvaline/rivirev.txt"));

    SettingsStore own;
    const bool moving = QFileInfo(ownFile).isFile();
    if (moving) {
        if (!own.EnsureSettingsFile(QFileInfo(ownFile).absolutePath()) || !own.LoadSettings()) {
            err << "morvalined: cannot read " << ownFile << ": " << own.error() << Qt::endl;
            return 1;
        }
        out << "The settings in " << ownFile
            << " are taken over: daily duration, interval and clock lock. The child may have "
               "read their password, so choose a new one."
            << Qt::endl;
    }

    out << "The parent's password for " << user
        << ": one to ten letters (A to Z) and digits; small letters count as capitals." << Qt::endl;
    const QString first = Normalize(ReadSecret(in, out, QStringLiteral("Password: ")));
    if (first.isEmpty()) {
        err << "morvalined: a password is one to ten letters A to Z and digits; nothing changed"
            << Qt::endl;
        return 1;
    }
    const QString second = Normalize(ReadSecret(in, out, QStringLiteral("Again: ")));
    if (second != first) {
        err << "morvalined: the two passwords differ; nothing changed" << Qt::endl;
        return 1;
    }

    // Root's own folder: 0700, the file 0600 (the umask keeps group and others out).
    const mode_t old = umask(077);
    const bool made = QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SettingsStore store;
    bool ok = made && store.EnsureSettingsFile(folder) && store.LoadSettings();
    if (ok) {
        if (moving) {
            for (const Slot slot : {DailyDuration, AllowedFrom, AllowedTo, ClockLock})
                store.table[slot] = own.table[slot];
        }
        store.table[Password] = first;
        store.table[AutoStart] = SwitchText(true);
        ok = store.SaveSettings();
    }
    umask(old);
    if (!ok) {
        err << "morvalined: cannot write " << folder << ": " << store.error() << Qt::endl;
        return 1;
    }
    QFile::setPermissions(store.SettingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (moving && !QFile::remove(ownFile)) {
        err << "morvalined: could not remove " << ownFile << "; remove it by hand" << Qt::endl;
    }
    // A per-user autostart entry switched off would hide the system-wide one.
    const QString entry = QDir(ownConfig).filePath(QStringLiteral("autostart/morvaline.desktop"));
    if (QFileInfo::exists(entry) && QFile::remove(entry))
        out << "Removed " << entry << ": the guard starts from the system-wide entry." << Qt::endl;
    out << user << " is guarded from the next session on." << Qt::endl;
    return 0;
}

int UnguardUser(const QString& user, const GuardPaths& paths, QTextStream& out, QTextStream& err) {
    if (user.isEmpty() || user.contains(QLatin1Char('/')) || user.startsWith(QLatin1Char('.'))) {
        err << "morvalined: no such user: " << user << Qt::endl;
        return 1;
    }
    QDir folder(QDir(paths.stateDir).filePath(user));
    if (!folder.exists()) {
        err << "morvalined: " << user << " is not guarded" << Qt::endl;
        return 1;
    }
    if (!folder.removeRecursively()) {
        err << "morvalined: cannot remove " << folder.path() << Qt::endl;
        return 1;
    }
    out << user << " is no longer guarded." << Qt::endl;
    return 0;
}

}  // namespace morvaline::service
