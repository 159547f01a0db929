#pragma once

#include "clockwatch.h"
#include "desktopnotifier.h"
#include "linuxclock.h"
#include "linuxclocksetter.h"
#include "logind.h"
#include "platform.h"
#include "soundbeeper.h"
#include "xdgautostart.h"

namespace morvaline::sys {

// The real machine: logind and timedated on the system bus, the kernel's clocks, the
// session's autostart folder, $XDG_CONFIG_HOME/morvaline for the settings.
class LinuxBackend {
public:
    LinuxBackend();
    Platform platform();

private:
    LinuxClock clock_;
    LinuxClockSetter clockSetter_;
    SoundBeeper beeper_;
    Logind power_;
    XdgAutoStart autoStart_;
    ClockWatch clockWatch_;
    DesktopNotifier notifier_;
};

}  // namespace morvaline::sys
