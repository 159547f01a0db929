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

// What happens when a user's time is used up or nobody started play in time.
enum class EndAction {
    PowerOff,  // the whole computer, as ever
    Logout,    // the user's sessions end; the computer and other users' sessions stay
    Lock,      // the user's sessions lock, and end after a grace
};

// The parent's choices for the end of play, and when play pauses by itself.
struct AtZero {
    static constexpr int kDefaultLockGraceMinutes = 5;
    static constexpr int kMostLockGraceMinutes = 60;
    static constexpr int kMostIdleMinutes = 240;

    EndAction action = EndAction::PowerOff;
    // With Lock: how long the session stays locked before it is ended.
    int lockGraceMinutes = kDefaultLockGraceMinutes;
    // Play pauses when the session is locked or another session is in front of it.
    bool pauseWhenLocked = false;
    // Play pauses after this many minutes without input; 0: never.
    int pauseWhenIdleMinutes = 0;
    bool operator==(const AtZero&) const = default;
};

// The family's week: a weekday without a table of its own keeps the settings' day.
struct WeekRules {
    // Monday first, as Qt::DayOfWeek counts.
    std::array<std::optional<DayRule>, 7> days;
    AtZero atZero;

    const std::optional<DayRule>& on(const QDate& date) const {
        return days.at(static_cast<std::size_t>(date.dayOfWeek() - 1));
    }
    // No day of its own (the end of play may still be chosen).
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
