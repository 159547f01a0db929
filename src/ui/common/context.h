#pragma once

#include "guard/guardrules.h"
#include "settings/settingsstore.h"
#include "system/platform.h"
#include "warnings.h"

#include <QString>

#include <functional>
#include <memory>

namespace morvaline {

// What the guard's windows share for the whole run: the platform, the guard's rules, and the
// program-wide texts and flags of the panels.
struct GuardContext {
    // The rules in this process, on the user's own file in the platform's settings folder.
    explicit GuardContext(sys::Platform platformIn);
    // The rules kept elsewhere (by the guard service).
    GuardContext(sys::Platform platformIn, std::unique_ptr<guard::GuardRules> rulesIn);
    ~GuardContext();

    sys::Platform platform;
    // The user's own settings, used by the in-process rules.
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

    std::unique_ptr<guard::GuardRules> rules;
    ui::Warnings warnings{platform.notifier};
};

}  // namespace morvaline
