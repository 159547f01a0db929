/*
 * Moves the settings table between memory and its text file. On writing, each stored slot becomes
 * one quoted line; on reading, the file is taken leniently, line by line. EnsureSettingsFile must
 * run first, because it sets the path that loading and saving use. Every write goes through
 * WriteFileAtomically, with failures kept in error_.
 */
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "atomicfile.h"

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
    // Example: two lines each ending in CR LF split into three pieces, the last one empty, which
    // is dropped.
    QList<QByteArray> lines = bytes.split('\n');
    // A final line end does not start another line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // Lines past the eleventh are ignored; slots 8 to 10 are filled but never written back.
    const int count = std::min<int>(static_cast<int>(lines.size()), kSlotCount);
    for (int i = 0; i < count; ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // The first and last characters are dropped whatever they are; a line of one character
        // becomes the empty text.
        table[i] = line.size() < 2 ? QString() : QString::fromLatin1(line.mid(1, line.size() - 2));
    }
}

bool SettingsStore::writeFile(const SettingsTable& source) {
    return WriteFileAtomically(settingsPath_, EncodeSettings(source), &error_);
}

bool SettingsStore::EnsureSettingsFile(const QString& folder) {
    settingsPath_ = QDir(folder).filePath(QLatin1String(kSettingsFileName));
    // The folder is created before the file is looked at, so a fresh folder ends up holding the
    // default file.
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    const QFileInfo info(settingsPath_);
    // A dangling symlink does not exist but is a link; it then fails isFile() below instead of
    // being written through.
    if (info.exists() || info.isSymLink()) {
        QFile file(settingsPath_);
        // A folder or other non-file at the path is refused with an error.
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read %1: %2").arg(settingsPath_, file.errorString());
            return false;
        }
        // An empty file holds no password at all; it is treated as missing.
        if (file.size() > 0)
            return true;
    }
    // Only the file gets the defaults here; the table changes when LoadSettings reads the file.
    return writeFile(SettingsTable::Defaults());
}

bool SettingsStore::LoadSettings() {
    QFile file(settingsPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot read %1: %2").arg(settingsPath_, file.errorString());
        return false;
    }
    // Slots that have no line in the file keep their previous values.
    DecodeSettings(file.readAll(), table);
    return true;
}

bool SettingsStore::SaveSettings() {
    return writeFile(table);
}

void SettingsStore::setDay(const DayTexts& day) {
    table[DailyDuration] = day.duration;
    table[AllowedFrom] = day.from;
    table[AllowedTo] = day.to;
}

SettingsStore SettingsStore::WithDefaults() {
    SettingsStore store;
    store.table = SettingsTable::Defaults();
    return store;
}

bool SettingsStore::clockLockInForm() const {
    return table[ClockLock] == SwitchText(true) || table[ClockLock] == SwitchText(false);
}

DayAccount SettingsStore::account() const {
    auto left = storedSeconds();
    if (!left)
        left = ReadSeconds(DefaultSlot(RemainingToday));
    return ReadAccount(table[LastDate], *left);
}

void SettingsStore::openDay(const DayAccount& account, const QString& separator) {
    table[RemainingToday] = QString::number(account.secondsLeft);
    table[LastDate] = DayText(account.day, separator);
}

}  // namespace morvaline
