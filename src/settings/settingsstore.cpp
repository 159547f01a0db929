#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace morvaline {

QByteArray EncodeSettings(const SettingsTable& table) {
    QByteArray bytes;
    for (int i = 0; i < kStoredSlots; ++i) {
        bytes += '"';
        bytes += table[i].toLatin1();
        bytes += "\"\r\n";
    }
    return bytes;
}

void DecodeSettings(const QByteArray& bytes, SettingsTable& table) {
    QList<QByteArray> lines = bytes.split('\n');
    // A final line end does not start another line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const int count = std::min<int>(static_cast<int>(lines.size()), kSlotCount);
    for (int i = 0; i < count; ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        table[i] = line.size() < 2 ? QString() : QString::fromLatin1(line.mid(1, line.size() - 2));
    }
}

namespace {

// Makes the rename itself durable: the computer is often powered off right after a save.
void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool SettingsStore::writeFile(const SettingsTable& source) {
    QSaveFile file(settingsPath_);
    const QByteArray bytes = EncodeSettings(source);
    // Unbuffered, so that a short write (a full disk) shows here: a buffered QSaveFile
    // commits a torn file and reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        error_ = QStringLiteral("cannot write %1: %2").arg(settingsPath_, file.errorString());
        file.cancelWriting();
        return false;
    }
    SyncFolder(QFileInfo(settingsPath_).absolutePath());
    return true;
}

bool SettingsStore::EnsureSettingsFile(const QString& folder) {
    settingsPath_ = QDir(folder).filePath(QLatin1String(kSettingsFileName));
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    const QFileInfo info(settingsPath_);
    if (info.exists() || info.isSymLink()) {
        QFile file(settingsPath_);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read %1: %2").arg(settingsPath_, file.errorString());
            return false;
        }
        // An empty file holds no password at all; it is treated as missing.
        if (file.size() > 0)
            return true;
    }
    return writeFile(SettingsTable::Defaults());
}

bool SettingsStore::LoadSettings() {
    QFile file(settingsPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot read %1: %2").arg(settingsPath_, file.errorString());
        return false;
    }
    DecodeSettings(file.readAll(), table);
    return true;
}

bool SettingsStore::SaveSettings() {
    return writeFile(table);
}

}  // namespace morvaline
