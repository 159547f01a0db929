#pragma once

#include "desktopnotifier.h"
#include "platform.h"
#include "trialclock.h"

#include <QString>

#include <functional>

namespace morvaline::sys {

// A backend that never touches the machine: every request is printed as one line on
// standard error ("morvaline-trial: shutdown"), shutdown and restart are accepted, and its
// wall clock is the real one plus an offset that setting the time moves (a TrialClock whose
// file is morvaline-trial-clock in the runtime folder).
class TrialBackend : public ClockSetter, public Beeper, public Power, public AutoStart {
public:
    using Printer = std::function<void(const QString&)>;

    // Prints to standard error unless told otherwise.
    explicit TrialBackend(Printer print = {});

    Platform platform();

    bool setWallMs(qint64 msSinceEpoch) override;
    void play(Sound sound) override;
    bool requestShutdown() override;
    bool requestRestart() override;
    bool requestForcedShutdown() override;
    bool write(bool on, const QString& program) override;

private:
    void say(const QString& line);

    TrialClock clock_;
    // Notices go to the desktop for real: they touch nothing but the screen.
    DesktopNotifier notifier_;
    Printer print_;
};

}  // namespace morvaline::sys
