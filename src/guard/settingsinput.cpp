/*
 * Checks a parent's settings input, writes accepted input into a settings table, and validates
 * passwords. ApplySettingsInput reads the parsed duration without a check of its own, so it relies
 * on CheckSettingsInput having returned Stored first.
 */
#include "guardrules.h"

#include "timerules/clocktext.h"
#include "timerules/keyfilters.h"

namespace morvaline::guard {

SettingsAnswer CheckSettingsInput(const SettingsInput& input) {
    const struct {
        const QString& text;
        SettingsAnswer fault;
    } fields[] = {{input.from, SettingsAnswer::FromTooShort},
                  {input.to, SettingsAnswer::ToTooShort},
                  {input.duration, SettingsAnswer::DurationTooShort}};
    for (const auto& f : fields) {
        // A text shorter than five characters, the length of a form like 07.01, fails before it is
        // parsed. The fields go in from, to, duration order, so only the first faulty one is
        // reported.
        if (f.text.size() < 5 || !ReadClockText(f.text))
            return f.fault;
    }
    // Reached only when all three texts parse. From-not-before-to wins over a duration that is too
    // long.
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

// A password is valid only when TypePassword returns it unchanged, so any character it drops or
// alters rejects the whole password.
bool ValidPassword(const QString& password) {
    return TypePassword(password) == password;
}

}  // namespace morvaline::guard
