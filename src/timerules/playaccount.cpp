#include "playaccount.h"

#include "checkaccess.h"

#include <algorithm>

namespace morvaline {

void PlayAccount::start(qint64 nowMs) {
    startMs_ = nowMs - carryMs_;
    leftAtStart_ = ReadSeconds(table_[RemainingToday]).value_or(0);
    playing_ = true;
}

qint64 PlayAccount::count(qint64 nowMs) {
    if (!playing_)
        return ReadSeconds(table_[RemainingToday]).value_or(0);
    const qint64 playedMs = nowMs - startMs_;
    const qint64 left = leftAtStart_ - playedMs / 1000;
    carryMs_ = playedMs % 1000;
    table_[RemainingToday] = QString::number(left);
    return left;
}

qint64 PlayAccount::pause(qint64 nowMs) {
    const qint64 left = count(nowMs);
    playing_ = false;
    return left;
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

bool PlayAccount::saveDueOnTick() {
    const bool due = saveCountdown_ <= 0;
    if (due)
        saveCountdown_ = kSaveEveryTicks;
    --saveCountdown_;
    return due;
}

int DeadlineSeconds(qint64 leftMs) {
    return int(std::max<qint64>(0, (leftMs + 999) / 1000 - 1));
}

qint64 ShownSeconds(qint64 leftMs) {
    return leftMs > 0 ? (leftMs + 999) / 1000 : -((-leftMs) / 1000);
}

}  // namespace morvaline
