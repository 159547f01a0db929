#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace morvaline::ui {

class PanelTextBox;

// A window's message panel: a lasting (resting) text, temporary texts that go back to it
// after 1 to 10 seconds, and red blinking. Serves the main window and the settings dialog.
class MessagePanel : public QObject {
    Q_OBJECT

public:
    // `lasting` is the program-wide resting text this panel returns to.
    MessagePanel(PanelTextBox* box, QString& lasting, int blinkIntervalMs,
                 QObject* parent = nullptr);

    // displaySeconds 1 to 10: shown for that long; any other value: becomes the lasting text.
    // blinks 1 or more: turns red that many times.
    void Show(const QString& text, int displaySeconds, int blinks);

    // No text times out and nothing blinks any more (the window is going).
    void Stop();

    // The timers' handlers; public so that tests can step them.
    void MsgTick();
    void BlinkPanel();

    // Called when a temporary text has ended.
    std::function<void()> onMessageEnded;

    QTimer tmrMsg;
    QTimer tmrBlic;
    int blicTag = 0;

private:
    PanelTextBox* box_;
    QString& lasting_;
};

}  // namespace morvaline::ui
