#pragma once

#include "settings/settingsstore.h"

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
// Writes checked values into the settings; the day's play time is refilled when asked.
void ApplySettingsInput(const SettingsInput& input, SettingsStore& settings);
// A password exactly as the password boxes would let it be typed.
bool ValidPassword(const QString& password);

// The settings edit, the same wherever the settings are kept: `save` stores them; when it fails,
// the settings go back to what the file holds and SaveFailed is the answer.
using SaveSettings = std::function<bool()>;
SettingsAnswer ApplySettings(const SettingsInput& input, SettingsStore& settings,
                             const SaveSettings& save);
SettingsAnswer StorePassword(const QString& password, SettingsStore& settings,
                             const SaveSettings& save);

}  // namespace morvaline
