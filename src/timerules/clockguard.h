#pragma once

#include "timerules/clock.h"

#include <QString>

#include <functional>

namespace morvaline {

// What the notice window says when the time of day or the date was moved.
inline const QString kTimeNotice = QStringLiteral(
    "       ВНИМАНИЕ!  ТЕБЕ ЗАПРЕЩЕНО МЕНЯТЬ СИСТЕМНОЕ ВРЕМЯ!     Время автоматически "
    "восстановлено.  ");
inline const QString kDateNotice = QStringLiteral(
    "       ВНИМАНИЕ!  ТЕБЕ ЗАПРЕЩЕНО МЕНЯТЬ СИСТЕМНУЮ ДАТУ!       Дата автоматически "
    "восстановлена. ");
// Said instead of the notices' last sentence when the clock could not be set back.
inline const QString kTimeNotRestored = QStringLiteral("Восстановить время не удалось.");
inline const QString kDateNotRestored = QStringLiteral("Восстановить дату не удалось.");

// Undoes changes of the wall clock while the clock lock is on. Jumps are measured against the
// clock that counts suspend, so resuming, daylight saving and late ticks are no tampering.
class ClockGuard {
public:
    using NoticeFn = std::function<void(const QString&)>;

    // Forward jumps above this are undone; backward ones from kBackwardToleranceMs on.
    static constexpr qint64 kForwardToleranceMs = 9000;
    static constexpr qint64 kBackwardToleranceMs = 1000;

    ClockGuard(const sys::Clock& clock, sys::ClockSetter& setter, sys::Beeper& beeper,
               NoticeFn notice);

    // One tick. While the settings dialog is visible every change is accepted as the new
    // baseline; with the lock off nothing is looked at.
    void ClockGuardTick(bool settingsVisible, bool clockLock);

    bool hasBaseline() const { return hasBaseline_; }

private:
    void takeBaseline(qint64 wall, qint64 boot);

    const sys::Clock& clock_;
    sys::ClockSetter& setter_;
    sys::Beeper& beeper_;
    NoticeFn notice_;
    bool hasBaseline_ = false;
    qint64 baseWallMs_ = 0;
    qint64 baseBootMs_ = 0;
};

// A notice's text up to and including the blanks after its second "!".
QString NoticeHead(const QString& notice);

}  // namespace morvaline
