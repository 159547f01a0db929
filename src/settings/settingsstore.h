#pragma once

#include "settingstable.h"

#include <QByteArray>
#include <QString>

namespace morvaline {

inline constexpr char kSettingsFileName[] = "rivirev.txt";

// The file form of slots 0 to 7: each slot between double quotes, CR LF after it.
QByteArray EncodeSettings(const SettingsTable& table);

// Reads file bytes leniently: at most 11 lines, CR LF or LF ends, lines shorter than two
// characters load as the empty text. Slots without a line are left untouched.
void DecodeSettings(const QByteArray& bytes, SettingsTable& table);

// The settings table together with the file that holds it across runs.
class SettingsStore {
public:
    SettingsTable table;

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
