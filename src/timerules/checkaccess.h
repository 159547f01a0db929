#pragma once

#include "settings/settingstable.h"
#include "system/clock.h"

#include <QDate>
#include <QString>

#include <optional>

namespace morvaline {

struct AccessResult {
    bool Allowed = false;
    QString RemainingText;
    // The first look of a new day: RemainingToday was refilled and LastDate moved on; the
    // table's owner saves it.
    bool NewDay = false;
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

// Whether play may start now, and the play time left today. On the first call of a new day
// refills RemainingToday from DailyDuration and records the day in LastDate (and says so);
// it saves nothing. Slots that are not in their form are used as their defaults.
AccessResult CheckAccess(SettingsTable& table, const sys::Clock& clock);

}  // namespace morvaline
