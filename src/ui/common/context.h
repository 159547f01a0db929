#pragma once

#include "settings/settingsstore.h"
#include "system/platform.h"

#include <QString>

#include <functional>

namespace morvaline {

// What the guard's windows share for the whole run: the settings, the platform, and the
// program-wide texts and flags of the panels.
struct GuardContext {
    explicit GuardContext(sys::Platform platformIn) : platform(platformIn) {}

    sys::Platform platform;
    SettingsStore store;
    QString LineBreak = QStringLiteral("\r\n");
    QString PanelLastingText;
    QString SettingsRestingText;
    bool OkHintBlocked = false;
    // The full path of the running program, for the autostart entry.
    QString programPath;
    // Ends the program once the current event handler returns; tests record it instead.
    std::function<void(int)> endProgram;
    // Lets pending events run (between power requests).
    std::function<void()> processEvents;

    // Saves the table; a failure is told on standard error and the table in memory stays.
    bool saveOrReport();
};

}  // namespace morvaline
