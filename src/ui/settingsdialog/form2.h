#pragma once

#include <QDialog>
#include <QHash>
#include <QTimer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace morvaline {
struct GuardContext;
}

namespace morvaline::ui {

class ClockLineEdit;
class FilteredLineEdit;
class MessagePanel;
class PanelTextBox;
class SettingsHost;

// The parent's settings dialog: password, daily interval and duration, autostart, clock lock.
class Form2 : public QDialog {
    Q_OBJECT

public:
    Form2(GuardContext& context, SettingsHost& host, QWidget* owner = nullptr);
    ~Form2() override;

    // The information text: six paragraphs, seven while the default password is stored.
    QString BuildInfoText() const;
    void ShowSettingsMessage(const QString& text, int displaySeconds, int blinks);

    // Handlers; public so that tests can step them.
    void cmdOk_Click();
    void cmdNeuPass_Click();
    void Command1_Click();
    void tmrResetColor_Tick();

    QString InfoText;

    static inline const QColor kErrorColor = QColor(255, 255, 0);
    static inline const QColor kReminderColor = QColor(0, 0, 255);

Q_SIGNALS:
    // OK went through: the settings are stored and the main window is back.
    void confirmed();
    // The close box on first use (no owner window): the dialog returned without OK.
    void closedWithoutOk();

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void nameParts();
    void Form_Load();
    void reportFault(const QString& message, int seconds, int blinks, const QList<QWidget*>& marked,
                     QWidget* focus);
    void setFieldColor(QWidget* field, const QColor& color);
    void showSaveFailure();
    void showHint(QObject* control);

    PanelTextBox* Text1;
    QGroupBox* fraPass;
    QLabel* Label2;
    FilteredLineEdit* txtNeuPass;
    QLabel* Label6;
    FilteredLineEdit* TxtConfPass;
    QPushButton* cmdNeuPass;
    QGroupBox* fraInterval;
    QLabel* Label5;
    QLabel* Label3;
    ClockLineEdit* txtHourAb;
    QLabel* Label4;
    ClockLineEdit* txtHourBis;
    QGroupBox* fraDuration;
    QLabel* Label1;
    ClockLineEdit* txtUhrLong;
    QCheckBox* ChkReset;
    QLabel* Label7;
    QGroupBox* Frame1;
    QCheckBox* chkNoChTm;
    QLabel* Label8;
    QRadioButton* optAutoStartJa;
    QRadioButton* optAutoStartNein;
    QPushButton* cmdOk;
    QPushButton* Command1;

    QTimer tmrResetColor;
    MessagePanel* panel;

    GuardContext& ctx_;
    SettingsHost& host_;
    // Each control's hover hint (the OK button's and the panel's are handled apart).
    QHash<QObject*, QString> hints_;
};

}  // namespace morvaline::ui
