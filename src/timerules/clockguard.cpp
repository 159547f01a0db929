/*
 * Each tick compares the wall clock with where it should be: the baseline wall time advanced by
 * the boot clock's elapsed time. When the drift leaves the tolerance window, the clock is set back
 * and a beep and notice follow for the time, the date, or both. The baseline follows the clock on
 * accepted ticks, while the settings dialog is open, and after a failed restore.
 */
#include "clockguard.h"

#include <QDateTime>

namespace morvaline {

QString NoticeHead(const QString& notice) {
    const auto first = notice.indexOf(QLatin1Char('!'));
    // With fewer than two '!' the end becomes 0 and the head is empty.
    auto end = notice.indexOf(QLatin1Char('!'), first + 1) + 1;
    while (end < notice.size() && notice.at(end) == QLatin1Char(' '))
        ++end;
    return notice.left(end);
}

ClockGuard::ClockGuard(const sys::Clock& clock, sys::ClockSetter& setter, sys::Beeper& beeper,
                       NoticeFn notice)
    : clock_(clock), setter_(setter), beeper_(beeper), notice_(std::move(notice)) {}

void ClockGuard::takeBaseline(qint64 wall, qint64 boot) {
    hasBaseline_ = true;
    baseWallMs_ = wall;
    baseBootMs_ = boot;
}

void ClockGuard::ClockGuardTick(bool settingsVisible, bool clockLock) {
    const qint64 wall = clock_.wallMs();
    const qint64 boot = clock_.bootMs();
    if (settingsVisible) {
        takeBaseline(wall, boot);
        return;
    }
    if (!clockLock)
        return;
    if (!hasBaseline_) {
        takeBaseline(wall, boot);
        return;
    }

    // Example: a baseline of wall 100,000 and boot 50,000 expects a wall of 105,000 at boot
    // 55,000. A wall of 120,000 drifts 15,000, past the 9,000 allowed, so it is undone; a drift of
    // -1,000 is undone too.
    const qint64 expected = baseWallMs_ + (boot - baseBootMs_);
    const qint64 drift = wall - expected;
    if (drift <= kForwardToleranceMs && drift > -kBackwardToleranceMs) {
        takeBaseline(wall, boot);
        return;
    }

    // Local date and time of day only decide which notices are due; the jump is on instants.
    const QDateTime should = QDateTime::fromMSecsSinceEpoch(expected, Qt::LocalTime);
    const QDateTime is = QDateTime::fromMSecsSinceEpoch(wall, Qt::LocalTime);
    const bool dateMoved = should.date() != is.date();
    // A jump within the same date always counts as a time change; a jump of whole days moves only
    // the date.
    const bool timeMoved =
        should.time().msecsSinceStartOfDay() / 1000 != is.time().msecsSinceStartOfDay() / 1000 ||
        !dateMoved;

    // Boot is read again so the restored time includes the time spent since the first reading.
    const qint64 bootNow = clock_.bootMs();
    const bool restored = setter_.setWallMs(baseWallMs_ + (bootNow - baseBootMs_));
    if (restored) {
        takeBaseline(baseWallMs_ + (bootNow - baseBootMs_), bootNow);
    } else {
        // No endless beeping: what the clock says now is taken as it is.
        takeBaseline(wall, boot);
    }

    if (timeMoved) {
        beeper_.beep();
        notice_(restored ? kTimeNotice : NoticeHead(kTimeNotice) + kTimeNotRestored);
    }
    if (dateMoved) {
        beeper_.beep();
        notice_(restored ? kDateNotice : NoticeHead(kDateNotice) + kDateNotRestored);
    }
}

}  // namespace morvaline
