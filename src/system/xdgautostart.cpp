#include "xdgautostart.h"

#include "atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace morvaline::sys {

XdgAutoStart::XdgAutoStart(QString path) : path_(std::move(path)) {
    if (path_.isEmpty()) {
        path_ = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                    .filePath(QStringLiteral("autostart/morvaline.desktop"));
    }
}

QString ExecArgument(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    if (!quote)
        return program;
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The key's value is itself a string in which a backslash is escaped.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return quoted;
}

QByteArray AutoStartEntry(bool on, const QString& program) {
    QByteArray entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Morvaline\n"
        "Comment=Parental time-limit guard\n"
        "Icon=morvaline\n"
        "Exec=";
    if (on)
        entry += ExecArgument(program).toUtf8();
    entry += "\nX-GNOME-Autostart-enabled=";
    entry += on ? "true" : "false";
    entry += "\nHidden=";
    entry += on ? "false" : "true";
    entry += "\n";
    return entry;
}

bool XdgAutoStart::write(bool on, const QString& program) {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QString error;
    if (!WriteFileAtomically(path_, AutoStartEntry(on, program), &error)) {
        QTextStream(stderr) << "morvaline: " << error << Qt::endl;
        return false;
    }
    return true;
}

}  // namespace morvaline::sys
