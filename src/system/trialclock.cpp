/*
 * Keeps a wall clock that is the real LinuxClock plus an offset, mirrored in a file holding one
 * integer of milliseconds. setWallMs rewrites the file. Changes made to the file by others are
 * seen by watching the file and its folder, read back by reread(), and announced as clockSet.
 */
#include "trialclock.h"

#include <QFile>
#include <QFileInfo>

namespace morvaline::sys {

TrialClock::TrialClock(QString offsetFile, QObject* parent)
    : ClockChanges(parent), file_(std::move(offsetFile)) {
    // With no file name there is nothing to write or watch, and the offset stays 0.
    if (file_.isEmpty())
        return;
    write();
    watcher_.addPath(file_);
    // A file written by renaming another over it is a new file: the folder tells of it.
    watcher_.addPath(QFileInfo(file_).absolutePath());
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TrialClock::reread);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &TrialClock::reread);
}

qint64 TrialClock::wallMs() const {
    return real_.wallMs() + offsetMs_;
}
qint64 TrialClock::bootMs() const {
    return real_.bootMs();
}
qint64 TrialClock::monotonicMs() const {
    return real_.monotonicMs();
}
QString TrialClock::dateSeparator() const {
    return real_.dateSeparator();
}
QString TrialClock::timeFormat() const {
    return real_.timeFormat();
}

bool TrialClock::setWallMs(qint64 msSinceEpoch) {
    // Example: a real clock at 1,000,000 and a target of 1,060,000 give an offset of 60,000. No
    // clockSet is emitted; the watcher's echo of this write matches the offset and is ignored.
    offsetMs_ = msSinceEpoch - real_.wallMs();
    write();
    return true;
}

void TrialClock::write() {
    QFile f(file_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(offsetMs_) + '\n');
}

void TrialClock::reread() {
    // A rename over the file drops its path from the watcher, so the path is added again once the
    // new file exists.
    if (!watcher_.files().contains(file_) && QFileInfo::exists(file_))
        watcher_.addPath(file_);
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    const qint64 offset = f.readAll().trimmed().toLongLong(&ok);
    // Its own writes, and half-written files, change nothing.
    if (!ok || offset == offsetMs_)
        return;
    offsetMs_ = offset;
    Q_EMIT clockSet();
}

}  // namespace morvaline::sys
