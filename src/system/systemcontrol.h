#pragma once

#include "power.h"
#include "timerules/clock.h"

#include <functional>

namespace morvaline::sys {

inline constexpr int kPowerAttempts = 3;

// Closes the guard's windows, then asks for a power-off up to three times, letting pending
// events run between attempts; after three refusals beeps and asks for a forced power-off.
void ShutDownComputer(Power& power, Beeper& beeper, const std::function<void()>& unloadWindows,
                      const std::function<void()>& processEvents);

// The same with a restart; its fallback is the forced power-off too.
void RestartComputer(Power& power, Beeper& beeper, const std::function<void()>& unloadWindows,
                     const std::function<void()>& processEvents);

// Points the autostart entry at `program` (on) or leaves it starting nothing (off).
void SetAutoStart(AutoStart& autoStart, bool on, const QString& program);

}  // namespace morvaline::sys
