#pragma once

#include "ui/playwindow/playhost.h"
#include "ui/settingsdialog/settingshost.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace morvaline {
struct GuardContext;
namespace guard {
class GuardRules;
}
}  // namespace morvaline

namespace morvaline::ui {

class FilteredLineEdit;
class Form2;
class Form3;
class Form4;
class MessagePanel;
class PanelTextBox;

// The main window: the message panel, the child's "Старт", the parents' password gate, the
// power buttons, the clock and forced-shutdown countdown in the caption.
class Form1 : public QWidget, public PlayHost, public SettingsHost {
    Q_OBJECT

public:
    explicit Form1(GuardContext& context, QWidget* parent = nullptr);
    ~Form1() override;

    // The normal start: countdown from 200, the panel text, centring, the remaining-time
    // window loaded hidden.
    void Form_Load();

    void ShowPanelMessage(const QString& text, int displaySeconds, int blinks);
    // The panel's lasting text composed afresh from CheckAccess.
    void RefreshPanel(int blinks);

    // Handlers; public so that tests step them without waiting.
    void cmdStartStop_Click();
    // Shows the play period when one runs already (the window was started again).
    void PickUpPlay();
    void OffTick();
    void ShowTimeTick();
    void Command1_Click();
    void Command2_Click();
    void cmdEingang_Click();
    void cmdSetings_Click();
    void tmrPasReset_Tick();
    void Frame1_DblClick();

    // Opens the settings dialog modally over `owner` (none on first use); returns it.
    Form2* OpenSettings(QWidget* owner);

    // The forced-shutdown counter as decimal text.
    QString offTag() const { return QString::number(offSeconds_); }

    // The windows this one opened, while they exist (the settings dialog's visibility lets
    // clock changes through).
    Form2* settingsDialog() const;
    Form3* form3() const;
    Form4* form4() const;

    // Saves the play time of a running period (the session or the process is ending).
    void Terminate();

    // PlayHost
    bool MainWindowVisible() const override;
    void ResumeWaiting() override;
    void ShutDownComputer() override;
    void PlayEnded() override;
    void RestartComputer();

    // SettingsHost
    void SettingsConfirmed() override;
    void SettingsCancelled() override;

    // Shows a clock-guard notice in the notice window, opening it when needed.
    void ShowNotice(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Time up or nobody started in time.
    void EndOfPlay();
    // The end of play came and the service ends the session, not the computer.
    bool waitingForEnd_ = false;
    void buildControls();
    void nameParts();
    void UnloadWindows();
    void Unload();
    void showHint(QObject* control);

    void updateCaption();
    void checkClock();
    int msToNextSecond() const;
    void enterPlay();

    QFrame* Frame1;
    QGroupBox* Frame3;
    PanelTextBox* Text1;
    QGroupBox* FraKinder;
    QPushButton* cmdStartStop;
    QGroupBox* FraFater;
    QLabel* Label2;
    FilteredLineEdit* txtPass;
    QPushButton* cmdSetings;
    QPushButton* cmdEingang;
    QGroupBox* Frame2;
    QPushButton* Command1;
    QPushButton* Command2;

    QTimer tmrPasReset;
    QTimer tmrShowTime;
    QTimer tmrOff;
    MessagePanel* panel;

    // The seconds the caption shows until the forced shutdown.
    int offSeconds_ = 0;
    QPointer<Form2> settingsDialog_;
    Form3* form3_ = nullptr;
    QPointer<Form4> form4_;

    GuardContext& ctx_;
    guard::GuardRules& rules_;
    qint64 captionSecond_ = -1;
    int captionOffSeconds_ = -1;
};

// The caption: the clock and the seconds to the forced shutdown.
QString MainCaption(const QString& time, const QString& offTag);

}  // namespace morvaline::ui
