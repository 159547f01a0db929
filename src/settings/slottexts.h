#pragma once

#include "dayrule.h"

#include <QDate>
#include <QString>

#include <optional>

namespace morvaline {

// How the settings file writes a day and a number of seconds.

// "dd<sep>MM<sep>yy".
QString DayText(const QDate& date, const QString& separator);

// A stored date (day, month, two-digit year, any single separators) as a day text with the
// given separator; empty when it is no valid date.
std::optional<QString> NormalizeDayText(const QString& stored, const QString& separator);

// Whole seconds written as digits with an optional leading minus; empty otherwise.
std::optional<qint64> ReadSeconds(const QString& text);

// The account of a stored day text (not in form: the default's) with the seconds left.
DayAccount ReadAccount(const QString& lastDate, qint64 secondsLeft);

}  // namespace morvaline
