#pragma once

#include <QTimer>
#include <QWidget>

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
    static constexpr int kSaveEveryTicks = 240;  // about once a minute at 250 ms

    Form3(GuardContext& context, PlayHost& host, QWidget* parent = nullptr);

    // Starts the accounting of one play period.
    void StartTm();
    // One countdown tick.
    void Timer1_Tick();
    // Shown, minimised or restored: a restore while the main window is hidden is a pause.
    void Form_Resize();
    // Brings RemainingToday up to date and saves it, if a play period runs.
    void SavePlayTime();
    // Hides the window and stops its countdown for good.
    void Unload();

    bool playing() const { return Timer1.isActive(); }

    QTimer Timer1;
    // Monotonic milliseconds at the start of the period, moved back by the part of a second
    // that earlier periods played but did not count yet.
    qint64 StartMs = 0;
    qint64 LeftAtStart = 0;
    qint64 ElapsedSeconds = 0;
    qint16 SaveCountdown = 0;
    // Play of the last period not yet counted in whole seconds (under one second).
    qint64 CarryMs = 0;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Pause();
    qint64 nowMs() const;
    qint64 updateRemaining();

    GuardContext& ctx_;
    PlayHost& host_;
    bool unloaded_ = false;
};

// "ещё 1h 2m5s".
QString RemainingCaption(qint64 left);

}  // namespace morvaline::ui
