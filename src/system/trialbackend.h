#pragma once

#include "linuxclock.h"
#include "platform.h"

#include <QString>

#include <functional>

namespace morvaline::sys {

// A backend that never touches the machine: every request is printed as one line on
// standard error ("morvaline-trial: shutdown"), shutdown and restart are accepted, and its
// wall clock is the real one plus an offset that setting the time moves.
class TrialBackend : public Clock,
                     public ClockSetter,
                     public Beeper,
                     public Power,
                     public AutoStart {
public:
    using Printer = std::function<void(const QString&)>;

    // Prints to standard error unless told otherwise.
    explicit TrialBackend(Printer print = {});

    Platform platform();

    qint64 wallMs() const override;
    qint64 bootMs() const override;
    qint64 monotonicMs() const override;
    QString dateSeparator() const override;
    QString timeFormat() const override;

    bool setWallMs(qint64 msSinceEpoch) override;
    void beep() override;
    bool requestShutdown() override;
    bool requestRestart() override;
    bool requestForcedShutdown() override;
    bool write(bool on, const QString& program) override;

private:
    void say(const QString& line);

    LinuxClock real_;
    Printer print_;
    qint64 offsetMs_ = 0;
};

}  // namespace morvaline::sys
