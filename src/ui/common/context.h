#pragma once

#include "guard/guardrules.h"
#include "system/platform.h"
#include "warnings.h"

#include <QString>

#include <functional>
#include <memory>

namespace morvaline {

// What the guard's windows share for the whole run: the platform, the guard's rules, and the
// program-wide texts and flags of the panels.
struct GuardContext {
    // The rules made for this context once its own parts exist (rules in this process keep
    // the program path and processEvents).
    using MakeRules = std::function<std::unique_ptr<guard::GuardRules>(GuardContext&)>;
    GuardContext(sys::Platform platformIn, const MakeRules& makeRules);
    // The rules kept elsewhere (by the guard service).
    GuardContext(sys::Platform platformIn, std::unique_ptr<guard::GuardRules> rulesIn);
    ~GuardContext();

    sys::Platform platform;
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

    // The child asks the parents for more time (the status icon's menu, a play notice's
    // action); what came of it is told with a notice.
    static constexpr int kAskFromNotice = 15;
    void askForTime(int minutes);

private:
    void wireAsking();
};

}  // namespace morvaline
