#include "form1.h"

#include "paneltext.h"
#include "timerules/keyfilters.h"
#include "ui/common/context.h"
#include "ui/common/filteredlineedit.h"
#include "ui/common/icon.h"
#include "ui/common/messagepanel.h"
#include "ui/common/paneltextbox.h"
#include "ui/common/texts.h"
#include "ui/common/twips.h"
#include "ui/noticewindow/form4.h"
#include "ui/playwindow/form3.h"
#include "ui/settingsdialog/form2.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace morvaline::ui {

QString MainCaption(const QString& time, const QString& offTag) {
    return texts::kForm1Caption + QString(8, QLatin1Char(' ')) + texts::kNow + QLatin1Char(' ') +
           time + QString(10, QLatin1Char(' ')) + texts::kUntilOff + QLatin1Char(' ') + offTag +
           QLatin1Char(' ') + texts::kSeconds;
}

namespace {

// Codes typed into the password box and answered by a double-click on the background.
const QString kCreditCode = QStringLiteral("6190QZPRNT");
const QString kRevealCode = QStringLiteral("PLKRTV804");

QGroupBox* MakeFrame(QWidget* parent, const QString& title, int l, int t, int w, int h,
                     double points) {
    auto* frame = new QGroupBox(parent);
    // A frame measures its font even without a title; the serif face the window already uses
    // spares loading the desktop's default face for it.
    frame->setFont(TimesFont(points, true));
    frame->setTitle(title);
    Place(frame, l, t, w, h);
    return frame;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int l, int t, int w, int h,
                        double points) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(TimesFont(points, true));
    // Enter acts on the button that has the focus, as Space does.
    button->setAutoDefault(true);
    Place(button, l, t, w, h);
    return button;
}

}  // namespace

Form1::Form1(GuardContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ctx_(context),
      rules_(*context.rules) {
    ctx_.LineBreak = QStringLiteral("\r\n");
    setWindowTitle(texts::kForm1Caption);
    setWindowIcon(TrafficLightIcon());
    setFixedSize(TwipsSize(9375, 6360));
    buildControls();
    nameParts();

    tmrPasReset.setInterval(4000);
    connect(&tmrPasReset, &QTimer::timeout, this, &Form1::tmrPasReset_Tick);
    connect(cmdEingang, &QPushButton::clicked, this, &Form1::cmdEingang_Click);
    connect(cmdSetings, &QPushButton::clicked, this, &Form1::cmdSetings_Click);
    // The caption shows whole seconds: the timer wakes just after each change of the second
    // (not ten times a second), and the clock lock is told of clock changes by the kernel.
    tmrShowTime.setTimerType(Qt::PreciseTimer);
    tmrShowTime.setInterval(msToNextSecond());
    tmrOff.setInterval(1000);
    connect(&tmrShowTime, &QTimer::timeout, this, [this] {
        ShowTimeTick();
        tmrShowTime.setInterval(msToNextSecond());
    });
    connect(&tmrOff, &QTimer::timeout, this, &Form1::OffTick);
    connect(cmdStartStop, &QPushButton::clicked, this, &Form1::cmdStartStop_Click);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(&rules_, &guard::GuardRules::clockNotice, this, &Form1::ShowNotice);
    connect(&rules_, &guard::GuardRules::clockSet, this, [this] {
        if (tmrShowTime.isActive())
            checkClock();
    });
    tmrShowTime.start();
}

Form1::~Form1() {
    // The other windows are top-level windows of their own (Form3 needs its own taskbar
    // button), so they are not Qt children; they go with this one.
    delete form3_;
    delete form4_;
}

void Form1::nameParts() {
    // Every control and timer answers to its name (as findChild asks for it).
    setObjectName(QStringLiteral("Form1"));
    const std::pair<QObject*, const char*> parts[] = {{Frame1, "Frame1"},
                                                      {Frame3, "Frame3"},
                                                      {Text1, "Text1"},
                                                      {FraKinder, "FraKinder"},
                                                      {cmdStartStop, "cmdStartStop"},
                                                      {FraFater, "FraFater"},
                                                      {Label2, "Label2"},
                                                      {txtPass, "txtPass"},
                                                      {cmdSetings, "cmdSetings"},
                                                      {cmdEingang, "cmdEingang"},
                                                      {Frame2, "Frame2"},
                                                      {Command1, "Command1"},
                                                      {Command2, "Command2"},
                                                      {&tmrPasReset, "tmrPasReset"},
                                                      {&tmrShowTime, "tmrShowTime"},
                                                      {&tmrOff, "tmrOff"}};
    for (const auto& [part, name] : parts) {
        part->setObjectName(QLatin1String(name));
        if (!part->parent())
            part->setParent(this);
    }
}

void Form1::buildControls() {
    Frame1 = new QFrame(this);
    Place(Frame1, 0, 0, 9375, 6375);

    Frame3 = MakeFrame(Frame1, texts::kFrame3Caption, 120, 240, 6255, 6015, 14.25);
    Text1 = new PanelTextBox(Frame3);
    Text1->setFont(TimesFont(12));
    {
        QPalette p = Text1->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        Text1->setPalette(p);
    }
    Place(Text1, 120, 360, 6015, 5535);
    panel = new MessagePanel(Text1, ctx_.PanelLastingText, 300, this);

    FraKinder = MakeFrame(Frame1, texts::kFraKinderCaption, 6480, 240, 2775, 1215, 14.25);
    cmdStartStop = MakeButton(FraKinder, texts::kStartCaption, 240, 480, 2295, 540, 24);

    FraFater = MakeFrame(Frame1, texts::kFraFaterCaption, 6480, 1920, 2775, 2655, 14.25);
    Label2 = new QLabel(texts::kLabel2Caption, FraFater);
    Label2->setFont(TimesFont(12));
    Place(Label2, 960, 480, 1095, 375);
    txtPass = new FilteredLineEdit(&FilterPasswordKey, FraFater);
    txtPass->setStarEcho();
    txtPass->setFont(TimesFont(14.25));
    Place(txtPass, 240, 840, 2295, 495);
    cmdSetings = MakeButton(FraFater, texts::kSettingsCaption, 240, 1440, 2295, 495, 12);
    cmdEingang = MakeButton(FraFater, texts::kEnterCaption, 240, 2040, 2295, 495, 12);

    Frame2 = MakeFrame(Frame1, QString(), 6480, 4800, 2775, 1455, 12);
    Command1 = MakeButton(Frame2, texts::kRestartCaption, 240, 240, 2415, 495, 12);
    Command2 = MakeButton(Frame2, texts::kShutdownCaption, 240, 840, 2415, 495, 12);

    // Tab order: the power-off button first, so it has the focus when the window opens.
    QWidget::setTabOrder(Command2, Command1);
    QWidget::setTabOrder(Command1, cmdSetings);
    QWidget::setTabOrder(cmdSetings, txtPass);
    QWidget::setTabOrder(txtPass, cmdEingang);
    QWidget::setTabOrder(cmdEingang, cmdStartStop);
    QWidget::setTabOrder(cmdStartStop, Text1);
    Command2->setFocus();

    for (QWidget* control :
         {static_cast<QWidget*>(cmdEingang), static_cast<QWidget*>(cmdSetings),
          static_cast<QWidget*>(cmdStartStop), static_cast<QWidget*>(Command1),
          static_cast<QWidget*>(Command2), static_cast<QWidget*>(txtPass), Text1->viewport()}) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
    // Only a double-click on the bare background reaches Frame1.
    for (QWidget* child : Frame1->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_NoMousePropagation);
    Frame1->installEventFilter(this);
}

Form2* Form1::settingsDialog() const {
    return settingsDialog_;
}

Form3* Form1::form3() const {
    return form3_;
}

Form4* Form1::form4() const {
    return form4_;
}

void Form1::Form_Load() {
    offSeconds_ = rules_.deadlineStart();
    tmrOff.start();
    RefreshPanel(1);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size().expandedTo(size());
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }

    if (!form3_)
        form3_ = new Form3(ctx_, *this);
    form3_->hide();
}

void Form1::ShowPanelMessage(const QString& text, int displaySeconds, int blinks) {
    panel->Show(text, displaySeconds, blinks);
}

void Form1::RefreshPanel(int blinks) {
    const AccessResult access = rules_.access();
    ShowPanelMessage(ComposePanelText(access, rules_.settings(), ctx_.LineBreak), 0, blinks);
}

void Form1::cmdStartStop_Click() {
    if (!rules_.startPlay())
        return;
    enterPlay();
}

void Form1::PickUpPlay() {
    // A period started by an earlier window of this session runs on.
    if (rules_.playing())
        enterPlay();
}

void Form1::enterPlay() {
    // Form3 is shown and minimised while this window is still visible, so that it does not
    // take those changes for a pause.
    // Shown straight into the minimised state: a window shown normally first would pass
    // through a restored state on its way to the taskbar.
    form3_->showMinimized();
    hide();
    ctx_.warnings.clear();
    form3_->StartCountdown();
    tmrOff.stop();
}

void Form1::OffTick() {
    if (waitingForEnd_) {
        // The service is ending this session; time the parents give meanwhile starts the
        // deadline again.
        offSeconds_ = std::max(0, rules_.deadlineStart());
        if (!rules_.sessionEnding() && offSeconds_ > 0)
            waitingForEnd_ = false;
        return;
    }
    if (offSeconds_ > 0) {
        offSeconds_ = rules_.deadlineAfterTick(offSeconds_);
        ctx_.warnings.deadlineLeft(offSeconds_);
        return;
    }
    tmrOff.stop();
    EndOfPlay();
}

void Form1::ShowTimeTick() {
    updateCaption();
    checkClock();
}

void Form1::checkClock() {
    rules_.clockTick(settingsDialog_ && settingsDialog_->isVisible());
}

int Form1::msToNextSecond() const {
    const qint64 wall = ctx_.platform.clock.wallMs();
    return int(1000 - ((wall % 1000) + 1000) % 1000) + 1;
}

void Form1::updateCaption() {
    // The caption shows whole seconds: it is composed on the second, once (the counter's new
    // value comes with it), and not while the window is hidden (the first tick after showing
    // it does). Each change of a caption costs the window manager's round trips too.
    if (!isVisible())
        return;
    const sys::Clock& clock = ctx_.platform.clock;
    const qint64 second = clock.wallMs() / 1000;
    if (second == captionSecond_ && offSeconds_ == captionOffSeconds_)
        return;
    captionSecond_ = second;
    captionOffSeconds_ = offSeconds_;
    setWindowTitle(MainCaption(clock.localNow().time().toString(clock.timeFormat()), offTag()));
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    captionSecond_ = -1;  // the next tick writes the caption afresh
}

void Form1::Command1_Click() {
    RestartComputer();
}
void Form1::Command2_Click() {
    ShutDownComputer();
}

bool Form1::MainWindowVisible() const {
    return isVisible();
}

void Form1::ResumeWaiting() {
    show();
    tmrOff.start();
}

void Form1::ShutDownComputer() {
    rules_.endComputer(false, [this] { UnloadWindows(); });
    ctx_.endProgram(0);
}

void Form1::PlayEnded() {
    EndOfPlay();
}

void Form1::EndOfPlay() {
    if (rules_.endOfPlay([this] { UnloadWindows(); })) {
        ctx_.endProgram(0);
        return;
    }
    // The session is locked or ended instead of the computer: the window waits, as after a
    // pause, for the end or for time the parents give.
    waitingForEnd_ = true;
    offSeconds_ = std::max(0, rules_.deadlineStart());
    if (form3_ && form3_->isVisible())
        form3_->Stop();
    if (!isVisible())
        show();
    tmrOff.start();
}

void Form1::RestartComputer() {
    rules_.endComputer(true, [this] { UnloadWindows(); });
    ctx_.endProgram(0);
}

void Form1::Terminate() {
    if (form3_)
        form3_->SavePlayTime();
}

void Form1::Unload() {
    tmrShowTime.stop();
    tmrOff.stop();
    tmrPasReset.stop();
    panel->Stop();
    hide();
}

void Form1::UnloadWindows() {
    Unload();
    ctx_.warnings.clear();
    if (settingsDialog_) {
        settingsDialog_->hide();
        settingsDialog_->deleteLater();
    }
    if (form3_)
        form3_->Unload();
    if (form4_)
        form4_->close();
}

void Form1::ShowNotice(const QString& text) {
    if (!form4_)
        form4_ = new Form4();
    form4_->show();
    form4_->SetNotice(text);
}

void Form1::showHint(QObject* control) {
    QString hint;
    if (control == cmdEingang) {
        hint = texts::kParentsText;
    } else if (control == cmdSetings) {
        hint = texts::kSettingsHint;
    } else if (control == cmdStartStop) {
        hint = StartHintText(rules_.access().Allowed, ctx_.LineBreak);
    } else if (control == Command1) {
        hint = texts::kRestartHint;
    } else if (control == Command2) {
        hint = texts::kShutdownHint;
    } else if (control == txtPass) {
        hint = PasswordHintText(ctx_.LineBreak);
    } else if (control == Text1->viewport()) {
        RefreshPanel(0);
        return;
    } else {
        return;
    }
    ShowPanelMessage(hint, 7, 0);
}

void Form1::cmdEingang_Click() {
    rules_.checkPassword(guard::GuardRules::GateAction::Enter, txtPass->text(),
                         [self = QPointer<Form1>(this)](bool right) {
                             if (!self || !right)
                                 return;
                             self->UnloadWindows();
                             self->ctx_.endProgram(0);
                         });
}

void Form1::cmdSetings_Click() {
    rules_.checkPassword(
        guard::GuardRules::GateAction::Settings, txtPass->text(),
        [self = QPointer<Form1>(this)](bool right) {
            if (!self || !right || (self->settingsDialog_ && self->settingsDialog_->isVisible()))
                return;
            self->tmrPasReset.stop();
            self->tmrOff.stop();
            self->ctx_.warnings.clear();
            self->hide();
            self->OpenSettings(self);
        });
}

Form2* Form1::OpenSettings(QWidget* owner) {
    auto* dialog = new Form2(ctx_, *this, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    settingsDialog_ = dialog;
    dialog->show();
    return dialog;
}

void Form1::SettingsConfirmed() {
    rules_.settingsClosed(true);
    show();
    tmrPasReset.start();
    offSeconds_ = rules_.deadlineStart();
    tmrOff.start();
}

void Form1::SettingsCancelled() {
    rules_.settingsClosed(false);
    UnloadWindows();
    ctx_.endProgram(0);
}

void Form1::tmrPasReset_Tick() {
    txtPass->clear();
    tmrPasReset.stop();
}

void Form1::Frame1_DblClick() {
    if (txtPass->text() == kCreditCode)
        ShowPanelMessage(texts::kCreditLine, 3, 3);
    // There is no task list to return to on Linux; the beep still answers the code.
    if (txtPass->text() == kRevealCode)
        ctx_.platform.beeper.beep();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame1) {
        if (event->type() == QEvent::MouseButtonDblClick)
            Frame1_DblClick();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove)
        showHint(watched);
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the window must not end the guard.
    event->ignore();
}

}  // namespace morvaline::ui
