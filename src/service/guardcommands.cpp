/*
 * Carries out the parent's guard and unguard commands. GuardUser looks up the account and opens
 * the child's config, morvaline and autostart folders as descriptors without following links. It
 * reads any settings file the child kept, offers to take over its day and clock-lock values, and
 * then gets the parent's password from a GuardQuestions pair. It then writes a settings file in
 * the service's state folder and removes the child's file and autostart entry through the opened
 * descriptors. The questions come from a terminal or from answers given beforehand.
 */
#include "guardcommands.h"

#include "settings/settingsstore.h"
#include "system/terminal.h"
#include "timerules/clocktext.h"
#include "timerules/keyfilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <optional>
#include <utility>

namespace morvaline::service {

namespace {

// A settings file is eight short lines; anything larger is not one.
constexpr qint64 kLargestOwnFile = 4096;

// found stays false when the user database knows no such name.
struct Account {
    bool found = false;
    uid_t uid = 0;
    QString home;
};

Account LookUp(const QString& user) {
    // getpwnam returns static storage, so uid and home are copied out at once.
    const passwd* pw = getpwnam(user.toLocal8Bit().constData());
    if (!pw)
        return {};
    return {true, pw->pw_uid, QString::fromLocal8Bit(pw->pw_dir)};
}

// A file descriptor closed with its scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swapping hands the old descriptor to `other`, whose destructor closes it.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// A folder under `parent` that the child controls, never through a link.
Fd OpenChildFolder(const Fd& parent, const char* name) {
    // An invalid parent gives an invalid child, so one failure along home, .config and the
    // subfolder carries through without checks in between.
    if (!parent.valid())
        return Fd();
    // O_NOFOLLOW refuses a link as the last component, and O_DIRECTORY refuses anything but a
    // folder; either failure gives an invalid Fd.
    return Fd(::openat(parent.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The child's own settings file: a regular file of theirs, small, read without following a
// link or waiting on a pipe. Empty, with `why` set, when there is one but it will not do.
std::optional<QByteArray> ReadChildFile(const Fd& folder, uid_t owner, QString* why) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_NOFOLLOW refuses a link.
    const int fd = ::openat(folder.get(), kSettingsFileName,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file returns nullopt with `why` left empty, meaning there is nothing to move.
        if (errno != ENOENT)
            *why = QStringLiteral("not a plain file (%1)")
                       .arg(QString::fromLocal8Bit(strerror(errno)));
        return std::nullopt;
    }
    const Fd file(fd);
    struct stat st {};
    // Checked on the opened descriptor rather than the path, so the file inspected is the one
    // read.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = QStringLiteral("not a plain file");
        return std::nullopt;
    }
    if (st.st_uid != owner) {
        *why = QStringLiteral("not the user's own file");
        return std::nullopt;
    }
    if (st.st_size > kLargestOwnFile) {
        *why = QStringLiteral("%1 bytes, too large for a settings file").arg(st.st_size);
        return std::nullopt;
    }
    // Reads one byte more than allowed, so a file that grew after fstat is caught: reading 4097
    // bytes means it is over 4096.
    QByteArray bytes(int(kLargestOwnFile) + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + got, size_t(bytes.size() - got));
        // Interrupted reads are retried. End of file or any other error ends the loop with what
        // was read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    if (got > kLargestOwnFile) {
        *why = QStringLiteral("too large for a settings file");
        return std::nullopt;
    }
    bytes.truncate(int(got));
    return bytes;
}

// The password as the boxes take it; empty when they would not take it.
QString Normalize(const QString& typed) {
    // A refusal from TypePassword becomes an empty string, which every caller here treats as
    // invalid.
    return TypePassword(typed).value_or(QString());
}

bool IsClockText(const QString& text) {
    return ReadClockText(text).has_value();
}

QString SafeUser(const QString& user) {
    // A name with '/' or a leading '.', such as '..', would lead the joined state path out of
    // stateDir, so it is refused like an unknown user.
    if (user.isEmpty() || user.contains(QLatin1Char('/')) || user.startsWith(QLatin1Char('.')))
        return QString();
    return user;
}

}  // namespace

GuardQuestions TerminalQuestions(QTextStream& in, QTextStream& out, QTextStream& err) {
    GuardQuestions questions;
    // The lambdas hold the streams by reference, so the returned questions must not outlive in,
    // out and err.
    questions.takeOver = [&in, &out] {
        out << "Take over duration, interval and clock lock? [y/N] " << Qt::flush;
        const QString answer = in.readLine().trimmed().toLower();
        // Anything but y or yes, an empty line included, answers no.
        return answer == QLatin1String("y") || answer == QLatin1String("yes");
    };
    questions.password = [&in, &out, &err](const QString& user) -> std::optional<QString> {
        out << "The parent's password for " << user
            << ": one to ten letters (A to Z) and digits; small letters count as capitals."
            << Qt::endl;
        const QString first = Normalize(sys::ReadSecret(in, out, QStringLiteral("Password: ")));
        if (first.isEmpty()) {
            err << "morvalined: a password is one to ten letters A to Z and digits; nothing "
                   "changed"
                << Qt::endl;
            return std::nullopt;
        }
        const QString second = Normalize(sys::ReadSecret(in, out, QStringLiteral("Again: ")));
        // Both entries are compared after normalizing, and a mismatch writes nothing.
        if (second != first) {
            err << "morvalined: the two passwords differ; nothing changed" << Qt::endl;
            return std::nullopt;
        }
        return first;
    };
    return questions;
}

GuardQuestions GivenAnswers(const QString& password, bool takeOver, QTextStream& err) {
    GuardQuestions questions;
    // Fixed answers: the password is checked only for its form, and only once.
    questions.takeOver = [takeOver] { return takeOver; };
    questions.password = [password, &err](const QString&) -> std::optional<QString> {
        const QString typed = Normalize(password);
        if (typed.isEmpty()) {
            err << "a password is one to ten letters A to Z and digits; nothing changed";
            return std::nullopt;
        }
        return typed;
    };
    return questions;
}

int GuardUser(const QString& user, const GuardPaths& paths, QTextStream& in, QTextStream& out,
              QTextStream& err) {
    return GuardUser(user, paths, TerminalQuestions(in, out, err), out, err);
}

int GuardUser(const QString& user, const GuardPaths& paths, const GuardQuestions& questions,
              QTextStream& out, QTextStream& err) {
    const Account account = LookUp(user);
    // An unknown account and a refused name give the same message and exit code 1.
    if (!account.found || SafeUser(user).isEmpty()) {
        err << "morvalined: no such user: " << user << Qt::endl;
        return 1;
    }
    const QString folder = QDir(paths.stateDir).filePath(user);
    const QString ownConfig = paths.configHome.isEmpty()
                                  ? QDir(account.home).filePath(QStringLiteral(".config"))
                                  : paths.configHome;
    const QString ownFile = QDir(ownConfig).filePath(QStringLiteral("morvaline/rivirev.txt"));
    const QString entry = QDir(ownConfig).filePath(QStringLiteral("autostart/morvaline.desktop"));

    // Everything under the user's folder is the child's: opened once, folder by folder,
    // never through a link, and used through these handles only, whatever is renamed later.
    // The home folder's path is root's (the user database); ~/.config is already the child's.
    const Fd config =
        paths.configHome.isEmpty()
            ? OpenChildFolder(Fd(::open(account.home.toLocal8Bit().constData(),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                              ".config")
            : Fd(::open(ownConfig.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // If any folder on the way is missing or is a link, ownFolder is invalid, and nothing is read
    // or removed there.
    const Fd ownFolder = OpenChildFolder(config, "morvaline");
    const Fd autostart = OpenChildFolder(config, "autostart");

    DayTexts takenDay;
    bool takenLock = false;
    bool takeOver = false;
    bool moving = false;
    // moving is set only when a file was read and accepted; a file that will not do is reported
    // and left in place.
    if (ownFolder.valid()) {
        QString why;
        const std::optional<QByteArray> bytes = ReadChildFile(ownFolder, account.uid, &why);
        if (!why.isEmpty()) {
            out << "Left alone: " << ownFile << ": " << why << "." << Qt::endl;
        } else if (bytes) {
            moving = true;
            SettingsStore childs;
            childs.decode(*bytes);
            // Only values in their form are offered; the rest are the defaults.
            const SettingsStore fresh = SettingsStore::WithDefaults();
            const DayTexts defaults = fresh.day();
            takenDay = childs.day();
            // Each of the three clock texts falls back to its default on its own, so a malformed
            // from does not discard a valid duration.
            for (auto [text, fallback] :
                 {std::pair{&takenDay.duration, defaults.duration},
                  std::pair{&takenDay.from, defaults.from}, std::pair{&takenDay.to, defaults.to}}) {
                if (!IsClockText(*text))
                    *text = fallback;
            }
            takenLock = childs.clockLockInForm() ? childs.clockLock() : fresh.clockLock();
            out << "The child's own settings in " << ownFile << ": daily duration "
                << takenDay.duration << ", play from " << takenDay.from << " to " << takenDay.to
                << ", clock lock " << (takenLock ? "on" : "off")
                << ". The child may have changed them, and may have read their password."
                << Qt::endl;
            // Asked only when there was a file; otherwise takeOver stays false and the defaults
            // are written.
            takeOver = questions.takeOver();
            out << (takeOver ? "Taken over." : "The defaults are used.") << Qt::endl;
        }
    }

    const std::optional<QString> password = questions.password(user);
    // A refused password exits before the state folder is made, so nothing has been written yet.
    if (!password)
        return 1;
    const QString first = *password;

    // Root's own folder: 0700, the file 0600 (the umask keeps group and others out).
    const mode_t old = umask(077);
    // umask 077 makes mkpath create the folder 0700 and the new file 0600. mkpath also succeeds
    // when the folder exists, so guarding again rewrites the same file.
    const bool made = QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SettingsStore store;
    // A state folder that is a link is refused before anything is written through it. The chain
    // stops at the first failing step.
    bool ok = made && !QFileInfo(folder).isSymLink() && store.EnsureSettingsFile(folder) &&
              store.LoadSettings();
    if (ok) {
        // Only the day and the clock lock are taken over. The password is always the newly asked
        // one, and auto start is always switched on.
        if (takeOver) {
            store.setDay(takenDay);
            store.setClockLock(takenLock);
        }
        store.setPassword(first);
        store.setAutoStart(true);
        ok = store.SaveSettings();
    }
    // Restored on both the success and the failure paths.
    umask(old);
    if (!ok) {
        err << "morvalined: cannot write " << folder << ": " << store.error() << Qt::endl;
        return 1;
    }
    // Set again after saving because the umask only applies to files being created, not to one
    // that already existed.
    QFile::setPermissions(store.SettingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The old file and the autostart entry go by their names in the folders opened above:
    // a link put in their place removes only the link.
    if (moving && ::unlinkat(ownFolder.get(), kSettingsFileName, 0) != 0)
        err << "morvalined: could not remove " << ownFile << "; remove it by hand" << Qt::endl;
    // A per-user autostart entry switched off would hide the system-wide one.
    struct stat st {};
    // Removed only if the name exists, checked without following a link. unlinkat with no flags
    // then removes that name, whether it is a file or a link.
    if (autostart.valid() &&
        ::fstatat(autostart.get(), "morvaline.desktop", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::unlinkat(autostart.get(), "morvaline.desktop", 0) == 0)
        out << "Removed " << entry << ": the guard starts from the system-wide entry." << Qt::endl;
    else if (!autostart.valid() && config.valid() &&
             ::fstatat(config.get(), "autostart", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISLNK(st.st_mode))
        out << "Left alone: " << QDir(ownConfig).filePath(QStringLiteral("autostart"))
            << ": a link, not a folder." << Qt::endl;

    // Whatever happened in the child's folder meanwhile, the guard is where it was written.
    if (!QFileInfo(store.SettingsPath()).isFile() || QFileInfo(folder).isSymLink()) {
        // Exit 1 even though the settings were written: the final check is made on the paths,
        // after the child's folders were touched.
        err << "morvalined: " << store.SettingsPath() << " went missing; nothing is guarded"
            << Qt::endl;
        return 1;
    }
    out << user << " is guarded from the next session on." << Qt::endl;
    return 0;
}

int UnguardUser(const QString& user, const GuardPaths& paths, QTextStream& out, QTextStream& err) {
    // Same name check as GuardUser but no account lookup, so a user already removed from the
    // system can still be unguarded.
    if (SafeUser(user).isEmpty()) {
        err << "morvalined: no such user: " << user << Qt::endl;
        return 1;
    }
    QDir folder(QDir(paths.stateDir).filePath(user));
    if (!folder.exists()) {
        err << "morvalined: " << user << " is not guarded" << Qt::endl;
        return 1;
    }
    // Deletes everything in the user's state folder: the settings and any other file kept beside
    // them, such as the wrong-password count.
    if (!folder.removeRecursively()) {
        err << "morvalined: cannot remove " << folder.path() << Qt::endl;
        return 1;
    }
    out << user << " is no longer guarded." << Qt::endl;
    return 0;
}

}  // namespace morvaline::service
