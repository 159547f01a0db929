#pragma once

#include "settings/dayrule.h"
#include "settings/settingsstore.h"
#include "settings/slottexts.h"
#include "timerules/clock.h"

#include <QDate>
#include <QString>

#include <optional>

namespace morvaline {

struct AccessResult {
    bool Allowed = false;
    QString RemainingText;
    // The first look of a new day: the account was refilled with the day's duration and moved
    // to the new day; its owner saves it.
    bool NewDay = false;
    // The account as it stands after this look.
    DayAccount Account;
    // The day's rule, and whether it is the week's own (not the settings' day).
    DayRule Today;
    bool FromWeek = false;
};

// Hours, minutes and seconds, each with a leading blank or minus: " 1h  15m  0s".
QString FormatRemaining(qint64 seconds);

// Two days are the same when their day texts are: the stored year has two digits.
bool SameDayText(const QDate& a, const QDate& b);

// The settings' day as the settings hold it; texts not in their form count as their defaults.
DayRule SettingsDay(const QString& from, const QString& to, const QString& duration);
DayRule SettingsDay(const DayTexts& day);
// The rule of `date`: the week's own for its weekday, the settings' day otherwise.
DayRule RuleOfDay(const DayTexts& settingsDay, const WeekRules& week, const QDate& date);
// Play may start at this second of the day: strictly inside one of the rule's intervals.
bool InsideInterval(const DayRule& rule, int secondOfDay);

// Whether play may start at `now` by the day's rule, and the play time left. On a day other
// than the account's, the account opens anew with the day's duration (NewDay).
AccessResult CheckAccess(const DayRule& today, const DayAccount& account, const QDateTime& now);

// CheckAccess by the week's day where it has one, the settings' day otherwise (and says which).
AccessResult CheckAccess(const DayRule& settingsDay, const WeekRules& week,
                         const DayAccount& account, const QDateTime& now);

// CheckAccess on the settings and the week at the clock's time; nothing changes.
AccessResult AccessNow(const SettingsStore& settings, const WeekRules& week,
                       const sys::Clock& clock);
// The same, and on the first look of a new day the account is opened anew in the settings
// (which is said); nothing is saved.
AccessResult LookAtDay(SettingsStore& settings, const WeekRules& week, const sys::Clock& clock);

}  // namespace morvaline
