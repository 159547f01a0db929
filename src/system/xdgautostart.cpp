/*
 * Writes and inspects two desktop entries in the session's autostart folder. The guard's own entry
 * is rewritten as hidden when switched off; the parent's request watcher is deleted instead. Both
 * texts pass the program through ExecArgument, which quotes it for Exec= and then escapes it as a
 * string value. Both are written with WriteFileAtomically after the folder is created. Write
 * failures are logged under lcSystem and reported as false.
 */
#include "xdgautostart.h"
#include "logging.h"

#include "settings/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace morvaline::sys {

XdgAutoStart::XdgAutoStart(QString path) : path_(std::move(path)) {
    // An empty path means morvaline.desktop in autostart under the generic config location.
    if (path_.isEmpty()) {
        path_ = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                    .filePath(QStringLiteral("autostart/morvaline.desktop"));
    }
}

QString ExecArgument(const QString& program) {
    // Characters that desktop entries reserve in Exec=: an argument holding any of them
    // is quoted, and inside the quotes '"', '`', '$' and '\' take a backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Quoting is all or nothing: one reserved character anywhere quotes the whole argument.
    bool quote = false;
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    QString arg;
    if (quote) {
        arg += QLatin1Char('"');
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = program;
    }
    // A '%' starts a field code; a literal one is written twice.
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The key's value is itself a string: backslash and control characters are escaped there.
    QString value;
    // Examples: "/bin/50%" has no reserved character and becomes /bin/50%%. "/home/a b/run" is
    // wrapped in double quotes. A backslash in a quoted program ends up as four after both
    // escapings.
    for (const QChar c : arg) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray AutoStartEntry(bool on, const QString& program) {
    QByteArray entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Morvaline\n"
        "Comment=Parental time-limit guard\n"
        "Icon=morvaline\n"
        "Exec=";
    // When off, the program is not written at all, leaving Exec= empty.
    if (on)
        entry += ExecArgument(program).toUtf8();
    entry += "\nX-GNOME-Autostart-enabled=";
    entry += on ? "true" : "false";
    entry += "\nHidden=";
    entry += on ? "false" : "true";
    entry += "\n";
    return entry;
}

QString WatchAutoStartPath(QString path) {
    if (!path.isEmpty())
        return path;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/morvaline-parent-watch.desktop"));
}

QByteArray WatchAutoStartEntry(const QString& program) {
    // The program is quoted on its own and " --watch" follows as a separate argument. NoDisplay
    // keeps the entry out of menus.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Morvaline: the children's requests\n"
           "Comment=Tells the parent when a child asks for more time\n"
           "Icon=morvaline\n"
           "Exec=" +
           ExecArgument(program).toUtf8() +
           " --watch\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool WriteWatchAutoStart(bool on, const QString& program, QString path) {
    path = WatchAutoStartPath(std::move(path));
    // Switching off succeeds when the file is already absent, so repeating it is harmless.
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    // The entry's folder may not exist yet on a fresh account; mkpath also succeeds when it is
    // already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString error;
    if (!WriteFileAtomically(path, WatchAutoStartEntry(program), &error)) {
        qCWarning(lcSystem).noquote() << error;
        return false;
    }
    return true;
}

bool WatchAutoStartOn(QString path) {
    // Only the file's existence counts; its Exec line is not compared with any program.
    return QFileInfo::exists(WatchAutoStartPath(std::move(path)));
}

bool XdgAutoStart::write(bool on, const QString& program) {
    // The same folder creation and atomic write as the watcher's entry, but the file is kept even
    // when off.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QString error;
    if (!WriteFileAtomically(path_, AutoStartEntry(on, program), &error)) {
        qCWarning(lcSystem).noquote() << error;
        return false;
    }
    return true;
}

}  // namespace morvaline::sys
