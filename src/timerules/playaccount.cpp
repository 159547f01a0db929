/*
 * Counts play time against the seconds left stored in the settings. start fixes a reference point,
 * count derives whole seconds played from it and stores what is left, and pause ends the period.
 * Sub-second remainders carry across pauses, and saves are scheduled by played time.
 */
#include "playaccount.h"

#include "checkaccess.h"

#include <algorithm>

namespace morvaline {

void PlayAccount::start(qint64 nowMs) {
    periodBeganMs_ = nowMs;
    // Backdating by the carried remainder keeps milliseconds from earlier periods from being lost.
    startMs_ = nowMs - carryMs_;
    leftAtStart_ = settings_.storedSeconds().value_or(0);
    playing_ = true;
}

qint64 PlayAccount::count(qint64 nowMs) {
    if (!playing_)
        return settings_.storedSeconds().value_or(0);
    const qint64 playedMs = nowMs - startMs_;
    // Example: 600 left and a start at 10,000. At 12,500 two whole seconds are gone, 598 is stored
    // and 500 ms carry.
    const qint64 left = leftAtStart_ - playedMs / 1000;
    carryMs_ = playedMs % 1000;
    settings_.setSecondsLeft(left);
    return left;
}

qint64 PlayAccount::pause(qint64 nowMs) {
    const qint64 left = count(nowMs);
    playedBeforeMs_ += nowMs - periodBeganMs_;
    playing_ = false;
    return left;
}

void PlayAccount::grant(qint64 seconds, qint64 nowMs) {
    const qint64 left = count(nowMs);
    // While playing, the reference total rises so later counts keep the grant; when paused, only
    // the stored value changes.
    if (playing_)
        leftAtStart_ += seconds;
    settings_.setSecondsLeft(left + seconds);
}

qint64 PlayAccount::leftMs(qint64 nowMs) {
    if (playing_)
        return leftAtStart_ * 1000 - (nowMs - startMs_);
    return count(nowMs) * 1000 - carryMs_;
}

std::optional<qint64> PlayAccount::endMs() const {
    if (!playing_)
        return std::nullopt;
    return startMs_ + leftAtStart_ * 1000;
}

qint64 PlayAccount::playedMs(qint64 nowMs) const {
    return playedBeforeMs_ + (playing_ ? nowMs - periodBeganMs_ : 0);
}

bool PlayAccount::saveDue(qint64 nowMs) {
    if (msToSave(nowMs) > 0)
        return false;
    // The next save falls kSaveEveryMs of played time later, so paused time does not bring it
    // closer.
    nextSaveMs_ = playedMs(nowMs) + kSaveEveryMs;
    return true;
}

qint64 PlayAccount::msToSave(qint64 nowMs) const {
    // With no save scheduled yet, the first saveDue is true.
    if (!nextSaveMs_)
        return 0;
    return std::max<qint64>(0, *nextSaveMs_ - playedMs(nowMs));
}

int DeadlineSeconds(qint64 leftMs) {
    // Example: 2,500 ms left gives 2; 1 ms or less gives 0.
    return int(std::max<qint64>(0, (leftMs + 999) / 1000 - 1));
}

qint64 ShownSeconds(qint64 leftMs) {
    // Positive values round up and negative ones toward zero: 2,001 gives 3 and -1,500 gives -1.
    return leftMs > 0 ? (leftMs + 999) / 1000 : -((-leftMs) / 1000);
}

}  // namespace morvaline
