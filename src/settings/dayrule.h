#pragma once

#include <QDate>
#include <QList>

#include <array>
#include <optional>

namespace morvaline {

// A stretch of the day in which play may start: strictly after `from`, strictly before `to`
// (seconds since midnight).
struct PlayInterval {
    int from = 0;
    int to = 0;
    bool operator==(const PlayInterval&) const = default;
};

// One day's rule: how long the child may play, and when.
struct DayRule {
    int durationSeconds = 0;
    QList<PlayInterval> intervals;
    bool operator==(const DayRule&) const = default;
};

// The family's week: a weekday without a table of its own keeps the settings' day.
struct WeekRules {
    // Monday first, as Qt::DayOfWeek counts.
    std::array<std::optional<DayRule>, 7> days;

    const std::optional<DayRule>& on(const QDate& date) const {
        return days.at(static_cast<std::size_t>(date.dayOfWeek() - 1));
    }
    bool empty() const {
        for (const auto& day : days) {
            if (day)
                return false;
        }
        return true;
    }
    bool operator==(const WeekRules&) const = default;
};

// The day's account: which day it is for, and the seconds of play left on it.
struct DayAccount {
    QDate day;
    qint64 secondsLeft = 0;
    bool operator==(const DayAccount&) const = default;
};

}  // namespace morvaline
