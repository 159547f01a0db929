#pragma once

#include "settings/settingstable.h"

#include <QString>

#include <functional>

namespace morvaline {

// The settings dialog's values as the parent typed and chose them.
struct SettingsInput {
    QString from;
    QString to;
    QString duration;
    bool resetRemaining = true;
    bool autoStart = true;
    bool clockLock = false;
};

// What applying the dialog's values or storing a password gave. The numbers travel on the bus.
enum class SettingsAnswer : int {
    NotAllowed = -1,
    Stored = 0,
    FromTooShort = 1,
    ToTooShort = 2,
    DurationTooShort = 3,
    FromNotBeforeTo = 4,
    DurationTooLong = 5,
    SaveFailed = 6,
    BadPassword = 7,
};

// The first fault of the values, in the order the parent is told of them; Stored when none.
// Five characters that are no valid HH.MM count as too short.
SettingsAnswer CheckSettingsInput(const SettingsInput& input);
// Writes checked values into the table; the day's play time is refilled when asked.
void ApplySettingsInput(const SettingsInput& input, SettingsTable& table);
// A password exactly as the password boxes would let it be typed.
bool ValidPassword(const QString& password);

// The settings edit, the same wherever the settings are kept: `save` stores the table; when it
// fails, the table goes back to what the file holds and SaveFailed is the answer.
using SaveTable = std::function<bool()>;
SettingsAnswer ApplySettings(const SettingsInput& input, SettingsTable& table,
                             const SaveTable& save);
SettingsAnswer StorePassword(const QString& password, SettingsTable& table, const SaveTable& save);

}  // namespace morvaline
