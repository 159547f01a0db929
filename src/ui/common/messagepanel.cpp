/*
 * Drives a PanelTextBox with two timers: tmrMsg puts the shared lasting text back after a
 * temporary one, and tmrBlic switches the letters between dark red and the normal colour. Show
 * starts them, and Stop ends both.
 */
#include "messagepanel.h"

#include "paneltextbox.h"

namespace morvaline::ui {

MessagePanel::MessagePanel(PanelTextBox* box, QString& lasting, int blinkIntervalMs,
                           QObject* parent)
    : QObject(parent), box_(box), lasting_(lasting) {
    // Found by name under the panel's window.
    tmrMsg.setObjectName(QStringLiteral("tmrMsg"));
    tmrBlic.setObjectName(QStringLiteral("tmrBlic"));
    tmrMsg.setParent(this);
    tmrBlic.setParent(this);
    tmrMsg.setSingleShot(false);
    tmrBlic.setInterval(blinkIntervalMs);
    connect(&tmrMsg, &QTimer::timeout, this, &MessagePanel::MsgTick);
    connect(&tmrBlic, &QTimer::timeout, this, &MessagePanel::BlinkPanel);
}

void MessagePanel::Show(const QString& text, int displaySeconds, int blinks) {
    // An empty text leaves a running timeout alone, so an earlier temporary text still ends on
    // time.
    if (!text.isEmpty())
        tmrMsg.stop();
    if (displaySeconds > 10 || displaySeconds < 1) {
        box_->setText(text);
        lasting_ = text;
    } else {
        // Restarting replaces any earlier timeout, so the new text gets its full time.
        tmrMsg.start(displaySeconds * 1000);
        box_->setText(text);
    }
    if (blinks < 1)
        return;
    // Each blink is two colour changes: 3 blinks give 6 toggles, and the seventh tick restores the
    // normal colour and stops the timer. A new Show while blinking resets the count.
    blicTag = blinks * 2;
    if (!tmrBlic.isActive())
        tmrBlic.start();
}

void MessagePanel::Stop() {
    tmrMsg.stop();
    tmrBlic.stop();
}

void MessagePanel::MsgTick() {
    // The lasting text is read through the reference when the timer fires, so a change made to it
    // meanwhile is what comes back.
    box_->setText(lasting_);
    tmrMsg.stop();
    if (onMessageEnded)
        onMessageEnded();
}

void MessagePanel::BlinkPanel() {
    if (blicTag <= 0) {
        tmrBlic.stop();
        box_->setTextColor(box_->normalTextColor());
        return;
    }
    --blicTag;
    box_->setTextColor(box_->textColor() == PanelTextBox::kDarkRed ? box_->normalTextColor()
                                                                   : PanelTextBox::kDarkRed);
}

}  // namespace morvaline::ui
