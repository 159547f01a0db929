#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace morvaline {
struct GuardContext;
}

namespace morvaline::ui {

class PlayHost;

// The remaining-time window: minimised during play, its taskbar button counts the time left
// today. Restoring it (or closing it) is the child's pause.
class Form3 : public QWidget {
    Q_OBJECT

public:
    Form3(GuardContext& context, PlayHost& host, QWidget* parent = nullptr);

    // Play begins: the countdown's ticks start.
    void StartCountdown();
    // One countdown tick.
    void Timer1_Tick();
    // Shown, minimised or restored: a restore while the main window is hidden is a pause.
    void Form_Resize();
    // Keeps the play time used so far, if a play period runs.
    void SavePlayTime();
    // Hides the window and stops its countdown for good.
    void Unload();
    // The countdown ends and the window goes, the period already over (no pause is told).
    void Stop();

    bool playing() const { return Timer1.isActive(); }
    // The play period's icon in the desktop's status area, while play runs.
    QSystemTrayIcon* statusIcon() const { return statusIcon_.get(); }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Pause();
    void showStatusIcon(const QString& caption);
    void hideStatusIcon();

    QTimer Timer1;
    GuardContext& ctx_;
    PlayHost& host_;
    bool unloaded_ = false;
    bool pausing_ = false;
    // Made at the first play tick: many runs never play.
    // The icon's menu, where the parents can be asked for more time (outlives the icon).
    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<QSystemTrayIcon> statusIcon_;
};

// "ещё 1h 2m5s".
QString RemainingCaption(qint64 left);

}  // namespace morvaline::ui
