#pragma once

#include "power.h"

#include <QString>

namespace morvaline::sys {

// The session's autostart entry, $XDG_CONFIG_HOME/autostart/morvaline.desktop, written
// atomically. Off keeps the entry, with an empty Exec= and Hidden=true.
class XdgAutoStart : public AutoStart {
public:
    // `path` is the entry's file; by default the one in the user's config folder.
    explicit XdgAutoStart(QString path = QString());

    bool write(bool on, const QString& program) override;

    const QString& path() const { return path_; }

private:
    QString path_;
};

// The parent's watcher of the children's requests (`program --watch`) at each of the parent's
// logins: $XDG_CONFIG_HOME/autostart/morvaline-parent-watch.desktop, written atomically when
// on, removed when off. False when the entry cannot be written or removed.
bool WriteWatchAutoStart(bool on, const QString& program, QString path = QString());
bool WatchAutoStartOn(QString path = QString());
QString WatchAutoStartPath(QString path = QString());
QByteArray WatchAutoStartEntry(const QString& program);

// The autostart entry's text.
QByteArray AutoStartEntry(bool on, const QString& program);

// A program path as one argument of a desktop entry's Exec= key.
QString ExecArgument(const QString& program);

}  // namespace morvaline::sys
