#pragma once

#include "settings/settingsstore.h"
#include "system/clock.h"

#include <QDate>
#include <QString>

#include <optional>

namespace morvaline {

struct AccessResult {
    bool Allowed = false;
    QString RemainingText;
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

// A running play period counted to `nowMs` (monotonic): the whole seconds left, written into
// the table's RemainingToday, and the part of a second played but not counted yet (carried
// into the next period, so that pauses give no time away).
struct PlayCount {
    qint64 left = 0;
    qint64 carryMs = 0;
};
PlayCount CountPlay(SettingsTable& table, qint64 leftAtStart, qint64 startMs, qint64 nowMs);

// Whether play may start now, and the play time left today. On the first call of a new day
// refills RemainingToday from DailyDuration, records the day in LastDate and saves; a failed
// save is reported on standard error and the table in memory stays in force. Slots that are
// not in their form are used as their defaults.
AccessResult CheckAccess(SettingsStore& store, const sys::Clock& clock);

}  // namespace morvaline
