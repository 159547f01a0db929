#include "settingsedit.h"

#include "clocktext.h"
#include "keyfilters.h"

namespace morvaline {

SettingsAnswer CheckSettingsInput(const SettingsInput& input) {
    const struct {
        const QString& text;
        SettingsAnswer fault;
    } fields[] = {{input.from, SettingsAnswer::FromTooShort},
                  {input.to, SettingsAnswer::ToTooShort},
                  {input.duration, SettingsAnswer::DurationTooShort}};
    for (const auto& f : fields) {
        if (f.text.size() < 5 || !ReadClockText(f.text))
            return f.fault;
    }
    const IntervalCheck interval = CheckInterval(input.from, input.to, input.duration);
    if (!interval.FromBeforeTo)
        return SettingsAnswer::FromNotBeforeTo;
    if (!interval.DurationFits)
        return SettingsAnswer::DurationTooLong;
    return SettingsAnswer::Stored;
}

void ApplySettingsInput(const SettingsInput& input, SettingsTable& table) {
    table[DailyDuration] = input.duration;
    table[AllowedFrom] = input.from;
    table[AllowedTo] = input.to;
    table[AutoStart] = SwitchText(input.autoStart);
    table[ClockLock] = SwitchText(input.clockLock);
    if (input.resetRemaining)
        table[RemainingToday] = QString::number(ReadClockText(input.duration)->totalSeconds());
}

bool ValidPassword(const QString& password) {
    return TypePassword(password) == password;
}

SettingsAnswer ApplySettings(const SettingsInput& input, SettingsTable& table,
                             const SaveTable& save) {
    if (const SettingsAnswer fault = CheckSettingsInput(input); fault != SettingsAnswer::Stored)
        return fault;
    const SettingsTable before = table;
    ApplySettingsInput(input, table);
    if (!save()) {
        // Memory stays what the file holds.
        table = before;
        return SettingsAnswer::SaveFailed;
    }
    return SettingsAnswer::Stored;
}

SettingsAnswer StorePassword(const QString& password, SettingsTable& table, const SaveTable& save) {
    if (!ValidPassword(password))
        return SettingsAnswer::BadPassword;
    const QString before = table[Password];
    table[Password] = password;
    if (!save()) {
        table[Password] = before;
        return SettingsAnswer::SaveFailed;
    }
    return SettingsAnswer::Stored;
}

}  // namespace morvaline
