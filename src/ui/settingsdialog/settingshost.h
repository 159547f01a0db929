#pragma once

namespace morvaline::ui {

// What the settings dialog asks of the main window when it closes.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    // OK: the main window back with a fresh countdown.
    virtual void SettingsConfirmed() = 0;
    // Cancel: the program ends without saving anything.
    virtual void SettingsCancelled() = 0;
};

}  // namespace morvaline::ui
