#pragma once

#include "settings/settingsstore.h"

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

// The play time of one user: the seconds left in the settings' account, counted on the monotonic
// clock while a period runs. The in-process guard and the service each keep one per user; the
// windows only show what it says.
class PlayAccount {
public:
    // The file is written about once a minute of play: at the first look ever, then each
    // minute of play after the last (pauses do not start it afresh).
    static constexpr qint64 kSaveEveryMs = 60'000;

    explicit PlayAccount(SettingsStore& settings) : settings_(settings) {}

    bool playing() const { return playing_; }
    // A period from `nowMs` on, from the seconds left in the settings.
    void start(qint64 nowMs);
    // The running period counted to `nowMs` into the settings: the whole seconds left (0 or
    // less once the time is up). Not playing: the settings' seconds.
    qint64 count(qint64 nowMs);
    // Counts and ends the period.
    qint64 pause(qint64 nowMs);
    // Extra seconds on the account, counted at once: a running period ends that much later.
    void grant(qint64 seconds, qint64 nowMs);
    // The time left to the millisecond, the part of a second already played taken off.
    qint64 leftMs(qint64 nowMs);
    // When the running period's time is up, on the monotonic clock.
    std::optional<qint64> endMs() const;

    // Whether the minute's save is due at `nowMs`; when it is, the next one is counted from here.
    bool saveDue(qint64 nowMs);
    // The play until the next save is due (0: due now).
    qint64 msToSave(qint64 nowMs) const;
    // All play of this account so far, across its periods.
    qint64 playedMs(qint64 nowMs) const;

private:
    SettingsStore& settings_;
    bool playing_ = false;
    // The period's start, moved back by the part of a second that earlier periods played but
    // did not count yet, so that pauses give no time away.
    qint64 startMs_ = 0;
    qint64 leftAtStart_ = 0;
    qint64 carryMs_ = 0;
    qint64 periodBeganMs_ = 0;
    qint64 playedBeforeMs_ = 0;
    std::optional<qint64> nextSaveMs_;  // of play
};

// The whole seconds a window shows for a time left in milliseconds, as the account counts
// them: a second is gone once it has begun.
qint64 ShownSeconds(qint64 leftMs);

}  // namespace morvaline
