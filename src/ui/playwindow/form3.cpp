#include "form3.h"

#include "playhost.h"
#include "ui/common/context.h"
#include "ui/common/icon.h"
#include "ui/common/texts.h"
#include "ui/common/twips.h"

#include <QCloseEvent>

#include <algorithm>
#include <array>

namespace morvaline::ui {

namespace {
// Seconds left at which a warning beep sounds.
constexpr std::array<qint64, 14> kBeepAt = {180, 120, 60, 50, 40, 30, 28, 20, 18, 10, 8, 6, 4, 2};
}  // namespace

QString RemainingCaption(qint64 left) {
    const qint64 hours = left / 3600;
    const qint64 minutes = (left - hours * 3600) / 60;
    const qint64 seconds = left - hours * 3600 - minutes * 60;
    return texts::kStill + QLatin1Char(' ') + QString::number(hours) + QLatin1String("h ") +
           QString::number(minutes) + QLatin1Char('m') + QString::number(seconds) +
           QLatin1Char('s');
}

Form3::Form3(GuardContext& context, PlayHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(context),
      host_(host) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(texts::kForm3Caption);
    setFixedSize(TwipsSize(4680, 3195));
    move(Px(8235), Px(7095));
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setParent(this);
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, &Form3::Timer1_Tick);
}

void Form3::StartCountdown() {
    Timer1.start();
}

void Form3::Timer1_Tick() {
    const qint64 left = ctx_.rules->playTick();
    if (left <= 0) {
        ctx_.platform.beeper.beep();
        Timer1.stop();
        host_.PlayEnded();
    }
    const QString caption = RemainingCaption(left);
    if (caption != windowTitle())
        setWindowTitle(caption);
    if (Timer1.isActive())
        showStatusIcon(caption);
    ctx_.warnings.playLeft(left);
    if (std::find(kBeepAt.begin(), kBeepAt.end(), left) != kBeepAt.end())
        ctx_.platform.beeper.play(left <= 10 ? sys::Sound::LastSeconds : sys::Sound::Bell);
}

void Form3::showStatusIcon(const QString& caption) {
    // Where the taskbar shows no caption (GNOME has no taskbar, KDE shows icons), the status
    // area still shows the countdown; a click is the same pause as restoring this window.
    if (!statusIcon_) {
        statusIcon_ = std::make_unique<QSystemTrayIcon>(TrafficLightIcon());
        connect(statusIcon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason != QSystemTrayIcon::Context)
                        Pause();
                });
        // Beside the window, never in it: the child may ask the parents for more time.
        if (ctx_.rules->canAskForTime()) {
            statusMenu_ = std::make_unique<QMenu>();
            statusMenu_->setObjectName(QStringLiteral("statusMenu"));
            QMenu* ask = statusMenu_->addMenu(texts::kAskForTime);
            ask->setObjectName(QStringLiteral("askForTime"));
            for (const int minutes : {15, 30, 60}) {
                QAction* action = ask->addAction(texts::kAskMinutes.arg(minutes));
                action->setObjectName(QStringLiteral("ask%1").arg(minutes));
                connect(action, &QAction::triggered, this,
                        [this, minutes] { ctx_.askForTime(minutes); });
            }
            statusIcon_->setContextMenu(statusMenu_.get());
        }
    }
    if (statusIcon_->toolTip() != caption)
        statusIcon_->setToolTip(caption);
    if (!statusIcon_->isVisible())
        statusIcon_->show();
}

void Form3::hideStatusIcon() {
    if (statusIcon_)
        statusIcon_->hide();
}

void Form3::SavePlayTime() {
    if (Timer1.isActive())
        ctx_.rules->savePlay();
}

void Form3::Form_Resize() {
    // Only a restore is the child's pause; showing and minimising happen while the main
    // window is still visible, and a minimised window may still get resize events.
    if (isMinimized())
        return;
    Pause();
}

void Form3::Pause() {
    if (unloaded_ || pausing_ || !isVisible() || host_.MainWindowVisible())
        return;
    // Telling the rules may let events run (the service's answer): a second restore event
    // meanwhile is the same pause.
    pausing_ = true;
    if (Timer1.isActive())
        ctx_.rules->pausePlay();
    pausing_ = false;
    ctx_.warnings.clear();
    hideStatusIcon();
    ctx_.platform.beeper.beep();
    host_.ResumeWaiting();
    hide();
    Timer1.stop();
    // A restore may still be on its way to showing the window (showNormal shows after the
    // state change); hide it again once that is done, unless play has started anew.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!Timer1.isActive())
                hide();
        },
        Qt::QueuedConnection);
}

void Form3::Stop() {
    Timer1.stop();
    hideStatusIcon();
    hide();
}

void Form3::Unload() {
    // Whatever ends the program also ends the play period: its time is kept.
    SavePlayTime();
    unloaded_ = true;
    Timer1.stop();
    hideStatusIcon();
    hide();
}

void Form3::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void Form3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Form3::closeEvent(QCloseEvent* event) {
    // Closing the window ends nothing; during play it counts as a pause.
    event->ignore();
    Pause();
}

}  // namespace morvaline::ui
