#pragma once

#include "clockchanges.h"
#include "notifier.h"
#include "power.h"
#include "timerules/clock.h"

#include <QString>

namespace morvaline::sys {

// Everything the guard takes from the machine, in one place; a backend fills it.
struct Platform {
    Clock& clock;
    ClockSetter& clockSetter;
    Beeper& beeper;
    Power& power;
    AutoStart& autoStart;
    ClockChanges& clockChanges;
    Notifier& notifier;
    QString settingsFolder;
};

}  // namespace morvaline::sys
