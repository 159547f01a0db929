#pragma once

#include "settings/settingstable.h"

#include <QtGlobal>

#include <optional>

namespace morvaline {

// A start-up that nobody acts on ends with the computer switched off this many seconds later.
inline constexpr int kStartDeadlineSeconds = 200;
// The power-off comes on the tick after the counter showed 0, as the window's does.
inline constexpr qint64 kStartDeadlineMs = (kStartDeadlineSeconds + 1) * 1000;

// The start deadline's counter for the time left before the power-off: 201 s to go shows 200;
// the last second before it shows 0.
int DeadlineSeconds(qint64 leftMs);

// The play time of one user: RemainingToday in the settings table, counted on the monotonic
// clock while a period runs. The in-process guard and the service each keep one per user; the
// windows only show what it says.
class PlayAccount {
public:
    // The remaining-time window ticks every 250 ms and the file is written every 240th tick,
    // about once a minute; whoever does not tick saves on the same minute.
    static constexpr int kTickMs = 250;
    static constexpr int kSaveEveryTicks = 240;
    static constexpr int kSaveEveryMs = kTickMs * kSaveEveryTicks;

    explicit PlayAccount(SettingsTable& table) : table_(table) {}

    bool playing() const { return playing_; }
    // A period from `nowMs` on, from the seconds left in the table.
    void start(qint64 nowMs);
    // The running period counted to `nowMs` into RemainingToday: the whole seconds left (0 or
    // less once the time is up). Not playing: the table's seconds.
    qint64 count(qint64 nowMs);
    // Counts and ends the period.
    qint64 pause(qint64 nowMs);
    // The time left to the millisecond, the part of a second already played taken off.
    qint64 leftMs(qint64 nowMs);
    // When the running period's time is up, on the monotonic clock.
    std::optional<qint64> endMs() const;

    // One tick of a window that counts the period: whether the file is due now. The cadence
    // runs on across pauses, so a new period does not save at once; the first tick ever does.
    bool saveDueOnTick();
    int ticksToSave() const { return saveCountdown_; }

private:
    SettingsTable& table_;
    bool playing_ = false;
    // The period's start, moved back by the part of a second that earlier periods played but
    // did not count yet, so that pauses give no time away.
    qint64 startMs_ = 0;
    qint64 leftAtStart_ = 0;
    qint64 carryMs_ = 0;
    qint16 saveCountdown_ = 0;
};

// The whole seconds a window shows for a time left in milliseconds, as the account counts
// them: a second is gone once it has begun.
qint64 ShownSeconds(qint64 leftMs);

}  // namespace morvaline
