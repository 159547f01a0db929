#pragma once

#include "timerules/clock.h"

namespace morvaline::sys {

// Reads the kernel's clocks: CLOCK_REALTIME, CLOCK_BOOTTIME and CLOCK_MONOTONIC.
class LinuxClock : public Clock {
public:
    qint64 wallMs() const override;
    qint64 bootMs() const override;
    qint64 monotonicMs() const override;
    QString dateSeparator() const override;
    QString timeFormat() const override;
};

// The separator found in a short date format such as "dd.MM.yy" or "M/d/yy"; "." when none.
QString DateSeparatorOf(const QString& shortDateFormat);

// A locale's long time format without its time zone, e.g. "HH:mm:ss t" gives "HH:mm:ss".
QString TimeFormatOf(const QString& longTimeFormat);

}  // namespace morvaline::sys
