#pragma once

#include "timerules/clock.h"

#include <QDBusConnection>

#include <functional>

namespace morvaline::sys {

// Sets the wall clock directly when the process may (CAP_SYS_TIME), otherwise asks
// systemd-timedated on the given bus, without interaction. Either may refuse.
class LinuxClockSetter : public ClockSetter {
public:
    using DirectSetter = std::function<bool(qint64 msSinceEpoch)>;

    LinuxClockSetter(QDBusConnection bus, DirectSetter direct);

    bool setWallMs(qint64 msSinceEpoch) override;

private:
    QDBusConnection bus_;
    DirectSetter direct_;
};

// clock_settime(CLOCK_REALTIME): false when the process lacks the right.
bool SetRealtimeClock(qint64 msSinceEpoch);

}  // namespace morvaline::sys
