#pragma once

#include "dayrule.h"
#include "settingstable.h"
#include "slottexts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace morvaline {

inline constexpr char kSettingsFileName[] = "rivirev.txt";

// The file form of slots 0 to 7: each slot between double quotes, CR LF after it.
QByteArray EncodeSettings(const SettingsTable& table);

// Reads file bytes leniently: at most 11 lines, CR LF or LF ends, lines shorter than two
// characters load as the empty text. Slots without a line are left untouched.
void DecodeSettings(const QByteArray& bytes, SettingsTable& table);

// The settings' own day as the settings dialog stored it: "HH.MM" texts, read at use (where a
// text not in its form counts as its default).
struct DayTexts {
    QString duration;
    QString from;
    QString to;
    bool operator==(const DayTexts&) const = default;
};

// The settings, typed, together with the file that holds them across runs. The file's text
// slots are this folder's own: everyone else reads and writes the typed values, each of which
// touches only its own slots, so that what nobody changed keeps its bytes.
class SettingsStore {
public:
    // The slots as the file has them (tests prepare and inspect them here).
    SettingsTable table;

    const QString& password() const { return table[Password]; }
    void setPassword(const QString& password) { table[Password] = password; }
    // The password a new file holds: nobody set one yet.
    bool passwordIsDefault() const { return table[Password] == DefaultSlot(Password); }

    DayTexts day() const { return {table[DailyDuration], table[AllowedFrom], table[AllowedTo]}; }
    void setDay(const DayTexts& day);

    bool autoStart() const { return IsOn(table[AutoStart]); }
    void setAutoStart(bool on) { table[AutoStart] = SwitchText(on); }
    bool clockLock() const { return IsOn(table[ClockLock]); }
    void setClockLock(bool on) { table[ClockLock] = SwitchText(on); }
    // Whether the clock lock's slot holds a switch's text at all.
    bool clockLockInForm() const;

    // The day's account: the day and the seconds left, each not in its form read as its default.
    DayAccount account() const;
    // The seconds left as stored; empty when not in form.
    std::optional<qint64> storedSeconds() const { return ReadSeconds(table[RemainingToday]); }
    void setSecondsLeft(qint64 seconds) { table[RemainingToday] = QString::number(seconds); }
    // A new day's account, its day written with `separator`.
    void openDay(const DayAccount& account, const QString& separator);

    // A new file's settings.
    static SettingsStore WithDefaults();
    // The settings a file's bytes hold (read leniently, as LoadSettings does).
    void decode(const QByteArray& bytes) { DecodeSettings(bytes, table); }

    // Every value at once, to be put back when a change cannot be saved.
    struct Snapshot {
        SettingsTable table;
    };
    Snapshot snapshot() const { return {table}; }
    void restore(const Snapshot& snapshot) { table = snapshot.table; }

    // Full name of the settings file; set by EnsureSettingsFile.
    const QString& SettingsPath() const { return settingsPath_; }

    // Makes sure the folder and the file exist, writing the defaults when the file is missing
    // or empty. False when the file can neither be read nor created; error() says why.
    bool EnsureSettingsFile(const QString& folder);

    // Reads the file into the table. False, with the table unchanged, when it cannot be read.
    bool LoadSettings();

    // Replaces the file by slots 0 to 7 atomically: on failure the old file stays as it was.
    bool SaveSettings();

    // What the last failed operation ran into.
    const QString& error() const { return error_; }

private:
    bool writeFile(const SettingsTable& source);

    QString settingsPath_;
    QString error_;
};

}  // namespace morvaline
