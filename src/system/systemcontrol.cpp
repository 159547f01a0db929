/*
 * Shuts down or restarts the computer through Power, with one shared routine that takes the
 * request as a member-function pointer. The windows are unloaded first. The request is tried
 * kPowerAttempts times, with pending events handled between tries. After every try is refused, a
 * beep precedes a forced power-off whose answer is not checked.
 */
#include "systemcontrol.h"

namespace morvaline::sys {

namespace {

void EndComputer(bool (Power::*request)(), Power& power, Beeper& beeper,
                 const std::function<void()>& unloadWindows,
                 const std::function<void()>& processEvents) {
    // The windows are unloaded before any request, even one that is refused.
    unloadWindows();
    for (int attempt = 0; attempt < kPowerAttempts; ++attempt) {
        if ((power.*request)())
            return;
        // Events queued by a refused request are handled before the next try.
        processEvents();
    }
    processEvents();
    beeper.beep();
    // This runs for a restart too: the fallback for both is a power-off.
    power.requestForcedShutdown();
}

}  // namespace

void ShutDownComputer(Power& power, Beeper& beeper, const std::function<void()>& unloadWindows,
                      const std::function<void()>& processEvents) {
    EndComputer(&Power::requestShutdown, power, beeper, unloadWindows, processEvents);
}

void RestartComputer(Power& power, Beeper& beeper, const std::function<void()>& unloadWindows,
                     const std::function<void()>& processEvents) {
    EndComputer(&Power::requestRestart, power, beeper, unloadWindows, processEvents);
}

void SetAutoStart(AutoStart& autoStart, bool on, const QString& program) {
    // A failure is not shown; the dialog keeps its own record of the switch.
    autoStart.write(on, program);
}

}  // namespace morvaline::sys
