#pragma once

#include "settings/dayrule.h"
#include "settings/settingstable.h"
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

// "dd<sep>MM<sep>yy".
QString DayText(const QDate& date, const QString& separator);

// A stored date (day, month, two-digit year, any single separators) as a day text with the
// given separator; empty when it is no valid date.
std::optional<QString> NormalizeDayText(const QString& stored, const QString& separator);

// Whole seconds written as digits with an optional leading minus; empty otherwise.
std::optional<qint64> ReadSeconds(const QString& text);

// Hours, minutes and seconds, each with a leading blank or minus: " 1h  15m  0s".
QString FormatRemaining(qint64 seconds);

// Two days are the same when their day texts are: the stored year has two digits.
bool SameDayText(const QDate& a, const QDate& b);

// The settings' day as the settings hold it; texts not in their form count as their defaults.
DayRule SettingsDay(const QString& from, const QString& to, const QString& duration);
DayRule SettingsDay(const SettingsTable& table);
// The rule of `date`: the week's own for its weekday, the settings' day otherwise.
DayRule RuleOfDay(const SettingsTable& table, const WeekRules& week, const QDate& date);
// Play may start at this second of the day: strictly inside one of the rule's intervals.
bool InsideInterval(const DayRule& rule, int secondOfDay);

// The account the table holds (LastDate, RemainingToday; not in form: their defaults).
DayAccount ReadAccount(const SettingsTable& table);
// The account of a stored day text (not in form: the default's) with the seconds left.
DayAccount ReadAccount(const QString& lastDate, qint64 secondsLeft);

// Whether play may start at `now` by the day's rule, and the play time left. On a day other
// than the account's, the account opens anew with the day's duration (NewDay).
AccessResult CheckAccess(const DayRule& today, const DayAccount& account, const QDateTime& now);

// CheckAccess by the week's day where it has one, the settings' day otherwise (and says which).
AccessResult CheckAccess(const DayRule& settingsDay, const WeekRules& week,
                         const DayAccount& account, const QDateTime& now);

// CheckAccess on the settings and the week: on the first look of a new day RemainingToday is
// refilled and LastDate moved on in the table (which is said); nothing is saved.
AccessResult LookAtDay(SettingsTable& table, const WeekRules& week, const sys::Clock& clock);

}  // namespace morvaline
