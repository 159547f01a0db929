#pragma once

#include <QString>

#include <optional>

namespace morvaline {

// A time of day or a duration written "HH.MM", 00.00 to 23.59.
struct ClockValue {
    int hours = 0;
    int minutes = 0;

    int totalMinutes() const { return hours * 60 + minutes; }
    int totalSeconds() const { return totalMinutes() * 60; }
};

// Reads characters 1-2 as hours and 4-5 as minutes; the third character is not looked at.
// Empty when the text is not five characters with digits in range at those places.
std::optional<ClockValue> ReadClockText(const QString& text);

// "HH.MM" for a time of day or a duration in seconds (the seconds beyond whole minutes dropped).
QString ClockText(int seconds);

// "1:15:00" for seconds of play left, a minus before it when the day is overdrawn: how the
// parent's tools show the time left.
QString LeftText(qint64 seconds);

// Whole minutes of a five-character clock text whose digits may not be checked yet.
int ClockMinutes(const QString& text);

struct IntervalCheck {
    bool FromBeforeTo = false;
    bool DurationFits = false;
};

// The dialog's three clock texts against each other: start strictly before the end, and the
// duration fitting in between (exactly filling it is fine).
IntervalCheck CheckInterval(const QString& from, const QString& to, const QString& duration);

}  // namespace morvaline
