/*
 * Checks the settings dialog's texts, writes them into the settings store and saves them, and
 * stores a new password. ApplySettings and StorePassword both call the given save; when it fails,
 * they put back what memory held before, so the store keeps matching the file.
 */
#include "settingsedit.h"

#include "clocktext.h"
#include "keyfilters.h"

namespace morvaline {

SettingsAnswer CheckSettingsInput(const SettingsInput& input) {
    // The order of this table is the order in which faults are reported: From, then To, then
    // Duration.
    const struct {
        const QString& text;
        SettingsAnswer fault;
    } fields[] = {{input.from, SettingsAnswer::FromTooShort},
                  {input.to, SettingsAnswer::ToTooShort},
                  {input.duration, SettingsAnswer::DurationTooShort}};
    for (const auto& f : fields) {
        // The length test runs first, so "9.30" (4 characters) is too short without being read,
        // and only texts of five or more characters reach ReadClockText.
        if (f.text.size() < 5 || !ReadClockText(f.text))
            return f.fault;
    }
    // Reached only once all three texts read as clock times.
    const IntervalCheck interval = CheckInterval(input.from, input.to, input.duration);
    if (!interval.FromBeforeTo)
        return SettingsAnswer::FromNotBeforeTo;
    if (!interval.DurationFits)
        return SettingsAnswer::DurationTooLong;
    return SettingsAnswer::Stored;
}

void ApplySettingsInput(const SettingsInput& input, SettingsStore& settings) {
    settings.setDay(DayTexts{input.duration, input.from, input.to});
    settings.setAutoStart(input.autoStart);
    settings.setClockLock(input.clockLock);
    // The read duration is dereferenced without a check, so this needs input that
    // CheckSettingsInput passed.
    if (input.resetRemaining)
        settings.setSecondsLeft(ReadClockText(input.duration)->totalSeconds());
}

bool ValidPassword(const QString& password) {
    // A password passes only if the typing filter leaves every one of its characters unchanged.
    return TypePassword(password) == password;
}

SettingsAnswer ApplySettings(const SettingsInput& input, SettingsStore& settings,
                             const SaveSettings& save) {
    if (const SettingsAnswer fault = CheckSettingsInput(input); fault != SettingsAnswer::Stored)
        return fault;
    // Taken before anything is written, so a failed save can put back the day texts and flags
    // together.
    const SettingsStore::Snapshot before = settings.snapshot();
    ApplySettingsInput(input, settings);
    if (!save()) {
        // Memory stays what the file holds.
        settings.restore(before);
        return SettingsAnswer::SaveFailed;
    }
    return SettingsAnswer::Stored;
}

SettingsAnswer StorePassword(const QString& password, SettingsStore& settings,
                             const SaveSettings& save) {
    if (!ValidPassword(password))
        return SettingsAnswer::BadPassword;
    const QString before = settings.password();
    settings.setPassword(password);
    if (!save()) {
        settings.setPassword(before);
        return SettingsAnswer::SaveFailed;
    }
    return SettingsAnswer::Stored;
}

}  // namespace morvaline
