/*
 * Builds and runs the modal settings dialog: controls placed in twips, a MessagePanel in Text1,
 * and buttons for OK, storing the password and cancel. The panel shows the info text at rest and
 * hints or faults on demand. The constructor builds the controls, names them, wires the buttons,
 * and then Form_Load fills the boxes from rules->settings(). OK passes the box contents to
 * rules->applySettings. A fault answer colors the offending boxes for one second through
 * tmrResetColor and keeps the dialog open; Stored hides it, tells the host, emits confirmed and
 * deletes it later. ctx_.OkHintBlocked keeps the OK hint from covering the message that OK just
 * showed.
 */
#include "form2.h"

#include "clocklineedit.h"
#include "dialogtexts.h"
#include "settingshost.h"
#include "timerules/clocktext.h"
#include "timerules/keyfilters.h"
#include "ui/common/context.h"
#include "ui/common/messagepanel.h"
#include "ui/common/paneltextbox.h"
#include "ui/common/texts.h"
#include "ui/common/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace morvaline::ui {

namespace {

// Sets the font and the twips geometry through Place and returns the pointer as W, so a widget can
// be created, placed and assigned in one expression.
template <typename W>
W* Make(W* widget, int l, int t, int w, int h, const QFont& font) {
    widget->setFont(font);
    Place(widget, l, t, w, h);
    return widget;
}

// Labels wrap and align to the top left, so long captions such as kLabel7 fill their box downward.
QLabel* MakeLabel(QWidget* parent, const QString& text, int l, int t, int w, int h,
                  const QFont& font) {
    auto* label = Make(new QLabel(text, parent), l, t, w, h, font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

Form2::Form2(GuardContext& context, SettingsHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      ctx_(context),
      host_(host) {
    setWindowTitle(texts::kForm2Caption);
    setModal(true);
    setFixedSize(TwipsSize(8760, 6720));
    // Tracking on the dialog itself lets moves over its bare area reach mouseMoveEvent, which
    // lifts the OK hint block.
    setMouseTracking(true);
    // buildControls must run before nameParts, which needs the control pointers to be set.
    buildControls();
    nameParts();
    // One second is how long faulty boxes keep their error color after reportFault.
    tmrResetColor.setInterval(1000);
    connect(&tmrResetColor, &QTimer::timeout, this, &Form2::tmrResetColor_Tick);
    connect(cmdOk, &QPushButton::clicked, this, &Form2::cmdOk_Click);
    connect(cmdNeuPass, &QPushButton::clicked, this, &Form2::cmdNeuPass_Click);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    // Every edit of the confirmation reminds the parent to store the password.
    connect(TxtConfPass, &QLineEdit::textChanged, this, [this] {
        // Colors the store button as a reminder; a successful cmdNeuPass_Click gives it back the
        // dialog's button color.
        QPalette p = cmdNeuPass->palette();
        p.setColor(QPalette::Button, kReminderColor);
        cmdNeuPass->setPalette(p);
    });
    // Runs last, because it uses the panel and the boxes that buildControls created.
    Form_Load();
}

Form2::~Form2() = default;

void Form2::nameParts() {
    // Every control and timer answers to its name (as findChild asks for it).
    setObjectName(QStringLiteral("Form2"));
    // Widgets already got their parent in buildControls. Only parentless objects, here the timer,
    // get the dialog as parent in the loop below.
    const std::pair<QObject*, const char*> parts[] = {{Text1, "Text1"},
                                                      {fraPass, "fraPass"},
                                                      {Label2, "Label2"},
                                                      {txtNeuPass, "txtNeuPass"},
                                                      {Label6, "Label6"},
                                                      {TxtConfPass, "TxtConfPass"},
                                                      {cmdNeuPass, "cmdNeuPass"},
                                                      {fraInterval, "fraInterval"},
                                                      {Label5, "Label5"},
                                                      {Label3, "Label3"},
                                                      {txtHourAb, "txtHourAb"},
                                                      {Label4, "Label4"},
                                                      {txtHourBis, "txtHourBis"},
                                                      {fraDuration, "fraDuration"},
                                                      {Label1, "Label1"},
                                                      {txtUhrLong, "txtUhrLong"},
                                                      {ChkReset, "ChkReset"},
                                                      {Label7, "Label7"},
                                                      {Frame1, "Frame1"},
                                                      {chkNoChTm, "chkNoChTm"},
                                                      {Label8, "Label8"},
                                                      {optAutoStartJa, "optAutoStartJa"},
                                                      {optAutoStartNein, "optAutoStartNein"},
                                                      {cmdOk, "cmdOk"},
                                                      {Command1, "Command1"},
                                                      {&tmrResetColor, "tmrResetColor"}};
    for (const auto& [part, name] : parts) {
        part->setObjectName(QLatin1String(name));
        if (!part->parent())
            part->setParent(this);
    }
}

void Form2::buildControls() {
    // The text box that the message panel writes into. Its Base color takes the Window color so it
    // reads as part of the dialog.
    Text1 = Make(new PanelTextBox(this), 120, 120, 8535, 3375, TimesFont(12));
    {
        QPalette p = Text1->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        Text1->setPalette(p);
    }
    panel = new MessagePanel(Text1, ctx_.SettingsRestingText, 150, this);
    // When a message ends, the OK hint may show again. cmdOk_Click sets the block before it shows
    // its own message.
    panel->onMessageEnded = [this] { ctx_.OkHintBlocked = false; };

    fraPass = Make(new QGroupBox(this), 120, 3600, 3135, 2175, TimesFont(12, true));
    Label2 = MakeLabel(fraPass, texts::kLabel2, 120, 360, 1455, 375, TimesFont(9.75, true));
    txtNeuPass = Make(new FilteredLineEdit(&FilterPasswordKey, fraPass), 1560, 360, 1455, 375,
                      TimesFont(9.75));
    txtNeuPass->setStarEcho();
    Label6 = MakeLabel(fraPass, texts::kLabel6, 120, 840, 1455, 495, TimesFont(9.75, true));
    TxtConfPass = Make(new FilteredLineEdit(&FilterPasswordKey, fraPass), 1560, 960, 1455, 375,
                       TimesFont(9.75));
    TxtConfPass->setStarEcho();
    cmdNeuPass = Make(new QPushButton(texts::kCmdNeuPass, fraPass), 120, 1560, 2895, 495,
                      TimesFont(15.75, true, true));

    fraInterval =
        Make(new QGroupBox(texts::kFraInterval, this), 3480, 3600, 2535, 1935, TimesFont(12, true));
    Label5 = MakeLabel(fraInterval, texts::kLabel5, 840, 360, 1455, 255, TimesFont(9.75));
    Label3 = MakeLabel(fraInterval, texts::kLabel3, 240, 600, 495, 615, TimesFont(12, true, true));
    txtHourAb = Make(new ClockLineEdit(ClockLineEdit::Keys::AllButLeftUpDown, fraInterval), 720,
                     600, 1335, 375, TimesFont(14.25, true));
    txtHourAb->setMaxLength(5);
    Label4 = MakeLabel(fraInterval, texts::kLabel4, 240, 1080, 495, 495, TimesFont(12, true, true));
    txtHourBis = Make(new ClockLineEdit(ClockLineEdit::Keys::CharactersOnly, fraInterval), 720,
                      1200, 1335, 375, TimesFont(14.25, true));

    fraDuration =
        Make(new QGroupBox(texts::kFraDuration, this), 6240, 3600, 2415, 1935, TimesFont(12, true));
    Label1 = MakeLabel(fraDuration, texts::kLabel1, 720, 360, 1335, 255, TimesFont(9.75));
    txtUhrLong = Make(new ClockLineEdit(ClockLineEdit::Keys::CharactersOnly, fraDuration), 600, 600,
                      1335, 375, TimesFont(14.25, true));
    ChkReset = Make(new QCheckBox(fraDuration), 240, 1200, 255, 195, TimesFont(12, true, true));
    // Starts checked and Form_Load does not change it, so each opening defaults to resetting
    // today's counter.
    ChkReset->setChecked(true);
    Label7 = MakeLabel(fraDuration, texts::kLabel7, 600, 1080, 1695, 375, TimesFont(8.25, true));

    Frame1 = new QGroupBox(this);
    Place(Frame1, 3480, 5640, 2535, 975);
    chkNoChTm = new QCheckBox(Frame1);
    Place(chkNoChTm, 240, 360, 255, 255);
    Label8 = MakeLabel(Frame1, texts::kLabel8, 600, 360, 1695, 495, TimesFont(8.25, true));

    optAutoStartJa =
        Make(new QRadioButton(texts::kOptJa, this), 120, 5880, 3255, 375, TimesFont(12, true));
    optAutoStartNein =
        Make(new QRadioButton(texts::kOptNein, this), 120, 6240, 3255, 375, TimesFont(12, true));
    {
        QPalette p = optAutoStartJa->palette();
        p.setColor(QPalette::WindowText, QColor(192, 0, 0));
        optAutoStartJa->setPalette(p);
        p = optAutoStartNein->palette();
        p.setColor(QPalette::WindowText, QColor(0, 128, 0));
        optAutoStartNein->setPalette(p);
    }
    // Ja is checked until Form_Load applies settings.autoStart.
    optAutoStartJa->setChecked(true);
    cmdOk =
        Make(new QPushButton(texts::kOk, this), 6240, 5760, 2415, 405, TimesFont(12, true, true));
    Command1 = Make(new QPushButton(texts::kCancel, this), 6240, 6180, 2415, 435,
                    TimesFont(12, true, true));
    for (QPushButton* button : {cmdNeuPass, cmdOk, Command1}) {
        // None is the default, not even the last one that had the focus (a dialog would make
        // it so); Enter on the focused button is handled by keyPressEvent.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // The three clock boxes center their text. These same three are the ones tmrResetColor_Tick
    // recolors.
    for (QLineEdit* field : {txtHourAb, txtHourBis, txtUhrLong}) {
        field->setAlignment(Qt::AlignCenter);
        field->setAutoFillBackground(true);
    }

    // Tab order follows this list, each entry chained to the one before it, from the clock boxes
    // through OK, the password group, autostart, Text1 and cancel to chkNoChTm.
    const QList<QWidget*> order = {
        txtHourAb,  txtHourBis,     txtUhrLong,       ChkReset, cmdOk,    txtNeuPass, TxtConfPass,
        cmdNeuPass, optAutoStartJa, optAutoStartNein, Text1,    Command1, chkNoChTm};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    txtHourAb->setFocus();

    {
        using namespace texts;
        // Maps each control to the text shown while the mouse moves over it. cmdOk and Text1's
        // viewport are handled separately in showHint.
        hints_ = {{ChkReset, kHintReset},        {cmdNeuPass, kHintNeuPass},
                  {Command1, kHintCancel},       {Frame1, kHintClockLock},
                  {optAutoStartJa, kHintAutoJa}, {optAutoStartNein, kHintAutoNein},
                  {txtNeuPass, kHintNeuPassBox}, {TxtConfPass, kHintConfPass},
                  {txtHourAb, kHintFrom},        {txtHourBis, kHintTo},
                  {txtUhrLong, kHintDuration}};
    }

    // Hints: every control with one watches the mouse; nothing else passes moves on to the
    // bare dialog, whose own moves release the OK hint.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_NoMousePropagation);
    // Filters go on the hint controls plus cmdOk and Text1's viewport, the widget that receives
    // the mouse events of a scroll area's content.
    QList<QObject*> watched = hints_.keys();
    watched << cmdOk << Text1->viewport();
    for (QObject* object : watched) {
        // A static_cast is valid because every key in hints_ and both added entries are widgets.
        auto* control = static_cast<QWidget*>(object);
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
}

// Unblocks the OK hint, so a fresh dialog shows it on the first move over OK.
void Form2::Form_Load() {
    ctx_.OkHintBlocked = false;
    InfoText = BuildInfoText();
    ShowSettingsMessage(InfoText, 0, 0);
    // The stored settings arrive already as "HH.MM" text and go into the boxes unchanged.
    const guard::ShownSettings settings = ctx_.rules->settings();
    txtUhrLong->setText(settings.duration);
    txtHourAb->setText(settings.from);
    txtHourBis->setText(settings.to);
    (settings.autoStart ? optAutoStartJa : optAutoStartNein)->setChecked(true);
    chkNoChTm->setChecked(settings.clockLock);
}

QString Form2::BuildInfoText() const {
    QStringList paragraphs = {texts::kInfoParagraph1, texts::kInfoParagraph2,
                              texts::kInfoParagraph3};
    // The first-use paragraph sits fourth, between the third and the fifth.
    if (ctx_.rules->firstUse())
        paragraphs << texts::kInfoParagraph4;
    paragraphs << texts::kInfoParagraph5 << texts::kInfoParagraph6 << texts::kInfoParagraph7;
    // With firstUse false this yields six paragraphs joined by five CRLF breaks; with it true,
    // seven and six.
    return paragraphs.join(QStringLiteral("\r\n"));
}

void Form2::ShowSettingsMessage(const QString& text, int displaySeconds, int blinks) {
    panel->Show(text, displaySeconds, blinks);
}

// Changes only the Base role, the background of a line edit's text area.
void Form2::setFieldColor(QWidget* field, const QColor& color) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, color);
    field->setPalette(p);
}

// Shows the message, colors each marked field, restarts the one-second reset and focuses the field
// to fix. The focus argument must not be null.
void Form2::reportFault(const QString& message, int seconds, int blinks,
                        const QList<QWidget*>& marked, QWidget* focus) {
    ShowSettingsMessage(message, seconds, blinks);
    for (QWidget* field : marked)
        setFieldColor(field, kErrorColor);
    tmrResetColor.start();
    focus->setFocus();
}

// Resets all three clock boxes, not only the marked ones, to the dialog's Base color, then stops
// the timer. A second fault within the second restarts the timer, so the color lasts a full second
// after the last fault.
void Form2::tmrResetColor_Tick() {
    for (QWidget* field : {txtHourAb, txtHourBis, txtUhrLong})
        setFieldColor(field, palette().color(QPalette::Base));
    tmrResetColor.stop();
}

// Shared by OK and the password button when the rules answer anything but Stored.
void Form2::showSaveFailure() {
    ShowSettingsMessage(texts::kSaveFailed, 10, 1);
}

void Form2::cmdOk_Click() {
    // The block is set first, so hovering over OK does not replace the fault message shown next. A
    // move over the bare dialog or the end of a message lifts it.
    ctx_.OkHintBlocked = true;
    const QString lb = ctx_.LineBreak;
    // Too-short faults get two line breaks and the input example after their own text.
    const QString tooShort = lb + lb + texts::kExample;
    guard::SettingsInput input;
    input.from = txtHourAb->text();
    input.to = txtHourBis->text();
    input.duration = txtUhrLong->text();
    input.resetRemaining = ChkReset->isChecked();
    input.autoStart = optAutoStartJa->isChecked();
    input.clockLock = chkNoChTm->isChecked();
    using guard::SettingsAnswer;
    // Only Stored goes on to close the dialog. Each fault answer returns with the boxes unchanged;
    // FromNotBeforeTo marks both interval boxes but focuses the from box.
    switch (ctx_.rules->applySettings(input)) {
        case SettingsAnswer::Stored:
            break;
        case SettingsAnswer::FromTooShort:
            reportFault(texts::kFromTooShort + tooShort, 9, 0, {txtHourAb}, txtHourAb);
            return;
        case SettingsAnswer::ToTooShort:
            reportFault(texts::kToTooShort + tooShort, 9, 0, {txtHourBis}, txtHourBis);
            return;
        case SettingsAnswer::DurationTooShort:
            reportFault(texts::kDurationTooShort + tooShort, 9, 0, {txtUhrLong}, txtUhrLong);
            return;
        case SettingsAnswer::FromNotBeforeTo:
            reportFault(texts::kPleaseCorrect + lb + texts::kFromAfterTo, 7, 1,
                        {txtHourAb, txtHourBis}, txtHourAb);
            return;
        case SettingsAnswer::DurationTooLong:
            reportFault(texts::kPleaseCorrect + lb + texts::kDurationTooLong, 7, 1, {txtUhrLong},
                        txtUhrLong);
            return;
        default:
            // Nothing was stored; the parent can try again or cancel.
            showSaveFailure();
            return;
    }
    // The dialog is hidden before the host is told and confirmed is emitted. deleteLater lets this
    // click handler return before the dialog is destroyed.
    hide();
    host_.SettingsConfirmed();
    Q_EMIT confirmed();
    done(QDialog::Accepted);
    deleteLater();
}

void Form2::cmdNeuPass_Click() {
    // A mismatch only shows a message box; nothing is stored and the reminder color stays.
    if (txtNeuPass->text() != TxtConfPass->text()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Morvaline"), texts::kMismatch,
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // On a failed store the reminder color stays, so the parent can see the password is not kept.
    if (ctx_.rules->storePassword(txtNeuPass->text()) != guard::SettingsAnswer::Stored) {
        showSaveFailure();
        return;
    }
    QPalette p = cmdNeuPass->palette();
    // Gives the button back the dialog's own button color, which lifts the reminder set on edits
    // of the confirmation box.
    p.setColor(QPalette::Button, palette().color(QPalette::Button));
    cmdNeuPass->setPalette(p);
}

void Form2::Command1_Click() {
    // Only hides and hands over to SettingsCancelled; the dialog is not deleted here.
    hide();
    host_.SettingsCancelled();
}

// The empty body means any call to reject, not only Escape, leaves the dialog open.
void Form2::reject() {
    // Escape is no cancel here; only the cancel button ends the program.
}

void Form2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter clicks the button that has the focus; in a box it does nothing.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget());
                button && event->modifiers() == Qt::NoModifier)
                button->click();
            event->accept();
            return;
        // Escape is swallowed here as well, so it never reaches QDialog::keyPressEvent.
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void Form2::closeEvent(QCloseEvent* event) {
    // The close is always ignored; the dialog is hidden by the cancel path or below instead of
    // being closed by Qt.
    event->ignore();
    if (parentWidget()) {
        // Opened from the password gate: the close box is the cancel button.
        Command1_Click();
        return;
    }
    // First use: the dialog has returned, as after OK; the start-up decides what comes next
    // (the dialog again while no password is stored).
    hide();
    // The start-up can tell this signal apart from confirmed, which only OK emits.
    Q_EMIT closedWithoutOk();
    deleteLater();
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    // Only moves over the bare dialog arrive here, because every child blocks mouse propagation.
    ctx_.OkHintBlocked = false;
    QDialog::mouseMoveEvent(event);
}

void Form2::showHint(QObject* control) {
    using namespace texts;
    // A move over the info box rebuilds and shows the info text, which brings back the resting
    // text after a hint.
    if (control == Text1->viewport()) {
        InfoText = BuildInfoText();
        ShowSettingsMessage(InfoText, 0, 0);
    } else if (control == cmdOk) {
        // While OK's own message is showing, moving over OK leaves it in place.
        if (!ctx_.OkHintBlocked)
            ShowSettingsMessage(kHintOk, 7, 0);
    } else if (hints_.contains(control)) {
        // Watched objects without a hints_ entry show nothing.
        ShowSettingsMessage(hints_.value(control), 7, 0);
    }
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    // Every mouse move over a watched control shows its hint again; the base class's filter then
    // decides what happens to the event.
    if (event->type() == QEvent::MouseMove)
        showHint(watched);
    return QDialog::eventFilter(watched, event);
}

}  // namespace morvaline::ui
