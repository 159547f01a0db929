#pragma once

#include "clockchanges.h"
#include "linuxclock.h"
#include "timerules/clock.h"

#include <QFileSystemWatcher>
#include <QString>

namespace morvaline::sys {

// A wall clock of its own, for trying the guard and for measuring it without touching the
// machine's clock: the real clock plus an offset kept as milliseconds in a file. Setting the
// time writes the file; another program writing it is a clock change, told by the kernel's
// file notifications as a real change is told by a timerfd.
class TrialClock : public ClockChanges, public Clock, public ClockSetter {
    Q_OBJECT

public:
    // Starts with no offset: the file is (re)written with 0.
    explicit TrialClock(QString offsetFile, QObject* parent = nullptr);

    qint64 wallMs() const override;
    qint64 bootMs() const override;
    qint64 monotonicMs() const override;
    QString dateSeparator() const override;
    QString timeFormat() const override;

    bool setWallMs(qint64 msSinceEpoch) override;

private:
    void reread();
    void write();

    LinuxClock real_;
    QString file_;
    qint64 offsetMs_ = 0;
    QFileSystemWatcher watcher_;
};

}  // namespace morvaline::sys
