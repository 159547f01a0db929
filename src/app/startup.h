#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace morvaline {

struct GuardContext;

namespace ui {
class Form1;
}

// Loads the main window. While the default password is stored (first use) the settings
// dialog comes first, with no owner, and the main window is loaded afresh after each OK,
// until a real password is stored (OK or the close box); cancelling the dialog ends the
// program.
class GuardStartup : public QObject {
    Q_OBJECT

public:
    explicit GuardStartup(GuardContext& context, QObject* parent = nullptr);
    ~GuardStartup() override;

    // Makes and reads the settings file; when that fails, says "Unknown Error" and ends the
    // program (status 1).
    bool LoadSettings();
    void LoadMainWindow();
    ui::Form1* mainWindow() const { return form1_.get(); }

    // The session or the process is ending: keep the play time used so far.
    void Terminate();

    // Shows the "Unknown Error" box; tests replace it.
    std::function<void()> showUnknownError;

private:
    GuardContext& ctx_;
    std::unique_ptr<ui::Form1> form1_;
};

}  // namespace morvaline
