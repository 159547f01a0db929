/*
 * Tests the guard's main window Form1, built through StartedWindow, which holds a fixture (fx)
 * with the fake platform and a shown Form1. Most tests move time by advancing fx's clock and
 * calling the tick slots directly (OffTick, ShowTimeTick, Form3::Timer1_Tick, BlinkPanel,
 * MsgTick), so results do not wait on real timers; timersAreWired and secondMoveRestartsTheHint
 * use real ones. The off counter, read through offTag, starts at 200 and counts down while Form1
 * waits. Start hands over to Form3, which counts play time and pauses back to Form1. Settings are
 * read in memory through fx.table() and on disk through fx.fileSlot().
 */
#include "expectedtexts.h"
#include "support/files.h"
#include "support/startedwindow.h"
#include "ui/common/filteredlineedit.h"
#include "ui/common/guardstyle.h"
#include "ui/common/messagepanel.h"
#include "ui/common/paneltextbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/noticewindow/form4.h"
#include "ui/playwindow/form3.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace morvaline;
using namespace morvaline::test;
using morvaline::ui::Form1;

namespace {

using Started = StartedWindow;

}  // namespace

// Each scenario is a private slot; a slot with a _data partner runs once per row, with its values
// taken through QFETCH.
class TestForm1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests, so every window is built under the guard style that the layout
    // and colour checks depend on.
    void initTestCase() { ui::InstallGuardStyle(); }
    void startUpText_data();
    void startUpText();
    void layout();
    void counterRunsDownToShutdown();
    void counterKeptAcrossPlayAndPause();
    void counterCatchesUpAfterAStall_data();
    void counterCatchesUpAfterAStall();
    void startRefusedChangesNothing_data();
    void startRefusedChangesNothing();
    void caption_data();
    void caption();
    void powerButtons_data();
    void powerButtons();
    void panelBlinksOnceAtStartUp();
    void hints_data();
    void hints();
    void hoverOverPanelRecomposes();
    void timersAreWired();
    void closingDoesNotEndTheGuard();
    void clockChangeShowsNotice();
    void passwordBoxTakesOnlyTheAlphabet();
    void enterActsOnlyOnTheFocusedButton();
    void noticeOkTakesEnter();
    void playRunsPastTheIntervalsEnd();
    void playGoesOnWhenSavesFail();
    void secondMoveRestartsTheHint();
    void theWeek_data();
    void theWeek();
};

// The fixture allows 15.30 to 18.00. 16:00 lies inside it; 15:30, the interval's own start, is
// expected to show variant B just as 18:00, its end, does.
void TestForm1::startUpText_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside the interval: variant A") << QTime(16, 0) << kVariantA;
    QTest::newRow("before the interval: variant B") << QTime(15, 30) << kVariantB;
    QTest::newRow("after the interval: variant B") << QTime(18, 0) << kVariantB;
}

// At start-up the panel and PanelLastingText hold the same text, the counter shows 200, both
// timers run, and Form3 exists but stays hidden until Start.
void TestForm1::startUpText() {
    QFETCH(QTime, now);
    QFETCH(QString, text);
    Started s(QStringLiteral("4500"), now);
    QCOMPARE(Parts(s.form1).Text1->text(), text);
    QCOMPARE(s.fx.ctx->PanelLastingText, text);
    QCOMPARE(s.form1.offTag(), QStringLiteral("200"));
    QVERIFY(Parts(s.form1).tmrOff->isActive());
    QVERIFY(Parts(s.form1).tmrShowTime->isActive());
    QVERIFY(s.form1.form3() && !s.form1.form3()->isVisible());
}

void TestForm1::layout() {
    Started s;
    QCOMPARE(s.form1.size(), QSize(625, 424));  // 9375 x 6360 twips at 96 dpi
    QCOMPARE(Parts(s.form1).cmdStartStop->text(), QString::fromUtf8("Старт"));
    QCOMPARE(Parts(s.form1).cmdStartStop->geometry(), QRect(16, 32, 153, 36));
    QCOMPARE(Parts(s.form1).cmdStartStop->font().pointSizeF(), 24.0);
    QVERIFY(Parts(s.form1).cmdStartStop->font().bold());
    QCOMPARE(Parts(s.form1).Text1->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(Parts(s.form1).Command2->text(), QString::fromUtf8("Выключить Комп."));
    QCOMPARE(Parts(s.form1).Command1->text(), QString::fromUtf8("Перезагрузить Комп."));
    QCOMPARE(Parts(s.form1).cmdSetings->text(), QString::fromUtf8("Настройки"));
    QCOMPARE(Parts(s.form1).cmdEingang->text(), QString::fromUtf8("Вход"));
    QCOMPARE(Parts(s.form1).Frame3->title(), QString::fromUtf8("Информация"));
    QCOMPARE(Parts(s.form1).FraKinder->title(), QString::fromUtf8("Вход для детей"));
    QCOMPARE(Parts(s.form1).FraFater->title(), QString::fromUtf8("Вход для родителей"));
    QCOMPARE(Parts(s.form1).Frame2->title(), QString());
    QCOMPARE(Parts(s.form1).Label2->text(), QString::fromUtf8("Пароль:"));
    QVERIFY(!(s.form1.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!s.form1.windowIcon().isNull());

    // The focus opens on the power-off button and goes round in the window's order.
    QApplication::setActiveWindow(&s.form1);
    QVERIFY(QTest::qWaitForWindowActive(&s.form1));
    QCOMPARE(QApplication::focusWidget(), Parts(s.form1).Command2);
    // Each Tab press must move the focus to the next entry, starting from Command2 and ending on
    // the panel Text1.
    const QList<QWidget*> order = {Parts(s.form1).Command1,     Parts(s.form1).cmdSetings,
                                   Parts(s.form1).txtPass,      Parts(s.form1).cmdEingang,
                                   Parts(s.form1).cmdStartStop, Parts(s.form1).Text1};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// 200 ticks bring the counter from 200 to "0" with no power call; only the tick after zero shuts
// down, ends the program with status 0, hides the window and stops both timers.
void TestForm1::counterRunsDownToShutdown() {
    Started s;
    for (int i = 0; i < 200; ++i)
        s.form1.OffTick();
    QCOMPARE(s.form1.offTag(), QStringLiteral("0"));
    QVERIFY(s.fx.fake.power.calls.isEmpty());
    s.form1.OffTick();
    QCOMPARE(s.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
    QCOMPARE(s.fx.endedWith, QList<int>{0});
    QVERIFY(!s.form1.isVisible());
    QVERIFY(!Parts(s.form1).tmrOff->isActive());
    QVERIFY(!Parts(s.form1).tmrShowTime->isActive());
}

// 50 ticks take the counter to 150. Play freezes it: 120 ticks of 250 ms are 30 seconds, so 4500 −
// 30 = 4470 seconds left, shown as 1h 14m30s, while the counter stays at 150.
void TestForm1::counterKeptAcrossPlayAndPause() {
    Started s;
    ui::Form3* form3 = s.form1.form3();
    for (int i = 0; i < 50; ++i)
        s.form1.OffTick();
    QCOMPARE(s.form1.offTag(), QStringLiteral("150"));

    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    QVERIFY(!s.form1.isVisible());
    QVERIFY(form3->isVisible());
    QVERIFY(form3->isMinimized());
    QVERIFY(form3->playing());
    QVERIFY(!Parts(s.form1).tmrOff->isActive());

    for (int i = 0; i < 4 * 30; ++i) {  // 30 seconds of play
        s.fx.fake.clock.advance(250);
        form3->Timer1_Tick();
    }
    QCOMPARE(form3->windowTitle(), QString::fromUtf8("ещё 1h 14m30s"));
    QCOMPARE(s.form1.offTag(), QStringLiteral("150"));
    const int beepsBefore = s.fx.fake.beeper.beeps;

    // The child clicks the taskbar button: a pause.
    form3->showNormal();
    QVERIFY(s.form1.isVisible());
    // Form3 hides after the event loop runs, so the check retries.
    QTRY_VERIFY(!form3->isVisible());
    QVERIFY(!form3->playing());
    QVERIFY(Parts(s.form1).tmrOff->isActive());
    QCOMPARE(s.fx.fake.beeper.beeps, beepsBefore + 1);
    QCOMPARE(s.form1.offTag(), QStringLiteral("150"));
    // The pause keeps the time used so far on disk.
    QCOMPARE(s.fx.fileSlot(RemainingToday), QStringLiteral("4470"));
    s.form1.OffTick();
    QCOMPARE(s.form1.offTag(), QStringLiteral("149"));

    // Playing again goes on from what is left.
    s.fx.fake.clock.advance(10000);
    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    s.fx.fake.clock.advance(250);
    form3->Timer1_Tick();
    QCOMPARE(form3->windowTitle(), QString::fromUtf8("ещё 1h 14m30s"));
    QVERIFY(!s.form1.isVisible());
}

// Twenty one-second ticks take the counter to 180; the stall plus one more second is then
// subtracted at once: 0 gives 179, 30 gives 200 − 20 − 31 = 149, and 300 would go below zero and
// shows "0".
void TestForm1::counterCatchesUpAfterAStall_data() {
    QTest::addColumn<int>("stallSeconds");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("no stall: a tick each")  << 0   << "179";
    QTest::newRow("half a minute unticked") << 30  << "149";
    QTest::newRow("past the deadline")      << 300 << "0";
    // clang-format on
}

// A window kept from ticking (stopped, starved by a busy machine) does not stretch the start
// deadline: at its next tick it shows what is left by the clock.
void TestForm1::counterCatchesUpAfterAStall() {
    QFETCH(int, stallSeconds);
    QFETCH(QString, shown);
    Started s;
    for (int i = 0; i < 20; ++i) {
        s.fx.fake.clock.advance(1000);
        s.form1.OffTick();
    }
    s.fx.fake.clock.advance(qint64(stallSeconds) * 1000 + 1000);
    s.form1.OffTick();
    QCOMPARE(s.form1.offTag(), shown);
    QVERIFY(s.fx.fake.power.calls.isEmpty());
    // Reaching zero after a stall still shuts down only on the following tick.
    if (shown == u"0") {
        s.form1.OffTick();
        QCOMPARE(s.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
    }
}

// Start is refused outside the interval (19:00) and with no seconds left ("0").
void TestForm1::startRefusedChangesNothing_data() {
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QTime>("now");
    QTest::newRow("outside the interval") << "4500" << QTime(19, 0);
    QTest::newRow("no time left") << "0" << QTime(16, 0);
}

// After one tick the counter shows 199; the refused click must leave it running, Form1 shown,
// Form3 hidden and RemainingToday unchanged.
void TestForm1::startRefusedChangesNothing() {
    QFETCH(QString, remaining);
    QFETCH(QTime, now);
    Started s(remaining, now);
    s.form1.OffTick();
    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    QVERIFY(s.form1.isVisible());
    QVERIFY(!s.form1.form3()->isVisible());
    QVERIFY(Parts(s.form1).tmrOff->isActive());
    QCOMPARE(s.form1.offTag(), QStringLiteral("199"));
    QCOMPARE(s.fx.table()[RemainingToday], remaining);
}

// The format is set on fx's clock; five seconds from 16:00 show as 16:00:05 in either form.
void TestForm1::caption_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("24 hours") << "HH:mm:ss" << "16:00:05";
    QTest::newRow("12 hours") << "h:mm:ss AP" << "4:00:05 PM";
    // clang-format on
}

// The caption's clock follows the system's time format.
void TestForm1::caption() {
    QFETCH(QString, format);
    QFETCH(QString, shown);
    Started s;
    s.fx.fake.clock.format = format;
    // Before any ShowTimeTick the title is the program name alone, with three leading spaces.
    QCOMPARE(s.form1.windowTitle(), QStringLiteral("   Morvaline"));
    // Five seconds, a tick each: the service's deadline follows its clock, the window's ticks.
    for (int second = 0; second < 5; ++second) {
        s.fx.fake.clock.advance(1000);
        s.form1.OffTick();
    }
    // The title then shows the clock and the counter's 200 − 5 = 195 seconds.
    s.form1.ShowTimeTick();
    QCOMPARE(s.form1.windowTitle(), QString::fromUtf8("   Morvaline        сейчас ") + shown +
                                        QString::fromUtf8("          До выключения: 195 сек."));
}

void TestForm1::powerButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("restart") << "Command1" << QStringList{"restart"};
    QTest::newRow("shutdown") << "Command2" << QStringList{"shutdown"};
}

// Each button makes exactly one power call of its kind, ends the program with status 0 and hides
// the window.
void TestForm1::powerButtons() {
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    Started s;
    QTest::mouseClick(
        button == QLatin1String("Command1") ? Parts(s.form1).Command1 : Parts(s.form1).Command2,
        Qt::LeftButton);
    QCOMPARE(s.fx.fake.power.calls, calls);
    QCOMPARE(s.fx.endedWith, QList<int>{0});
    QVERIFY(!s.form1.isVisible());
}

// The blink timer runs at 300 ms; the first call turns the text dark red, the second restores the
// normal colour, and the third stops the timer with the colour left normal.
void TestForm1::panelBlinksOnceAtStartUp() {
    Started s;
    ui::MessagePanel* panel = Parts(s.form1).panel;
    const QColor normal = Parts(s.form1).Text1->normalTextColor();
    QVERIFY(panel->tmrBlic.isActive());
    QCOMPARE(panel->tmrBlic.interval(), 300);
    panel->BlinkPanel();  // 300 ms
    QCOMPARE(Parts(s.form1).Text1->textColor(), QColor(192, 0, 0));
    panel->BlinkPanel();  // 600 ms
    QCOMPARE(Parts(s.form1).Text1->textColor(), normal);
    QVERIFY(panel->tmrBlic.isActive());
    panel->BlinkPanel();  // 900 ms
    QVERIFY(!panel->tmrBlic.isActive());
    QCOMPARE(Parts(s.form1).Text1->textColor(), normal);
}

// The Start hint depends on whether play is allowed at that time: at 19:00 kUseless follows after
// three CRLF pairs. The password box adds kForgot after two.
void TestForm1::hints_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("hint");
    // clang-format off
    QTest::newRow("Вход") << "cmdEingang" << QTime(16, 0) << kParentsText;
    QTest::newRow("Настройки") << "cmdSetings" << QTime(16, 0) << kSettingsHint;
    QTest::newRow("Старт, play allowed") << "cmdStartStop" << QTime(16, 0) << kChildrenText;
    QTest::newRow("Старт, play not allowed") << "cmdStartStop" << QTime(19, 0) << kChildrenText + "\r\n\r\n\r\n" + kUseless;
    QTest::newRow("restart") << "Command1" << QTime(16, 0) << kRestartHint;
    QTest::newRow("shutdown") << "Command2" << QTime(16, 0) << kShutdownHint;
    QTest::newRow("password box") << "txtPass" << QTime(16, 0) << kParentsText + "\r\n\r\n" + kForgot;
    // clang-format on
}

// A hint replaces the panel text for 7000 ms while PanelLastingText keeps the start-up text;
// MsgTick puts that text back and stops the hint timer.
void TestForm1::hints() {
    QFETCH(QString, control);
    QFETCH(QTime, now);
    QFETCH(QString, hint);
    Started s(QStringLiteral("4500"), now);
    const QString lasting = Parts(s.form1).Text1->text();
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("cmdEingang"), Parts(s.form1).cmdEingang},
        {QStringLiteral("cmdSetings"), Parts(s.form1).cmdSetings},
        {QStringLiteral("cmdStartStop"), Parts(s.form1).cmdStartStop},
        {QStringLiteral("Command1"), Parts(s.form1).Command1},
        {QStringLiteral("Command2"), Parts(s.form1).Command2},
        {QStringLiteral("txtPass"), Parts(s.form1).txtPass}};
    // An unknown name gives a null widget, which QVERIFY reports instead of a crash.
    QWidget* widget = controls.value(control);
    QVERIFY(widget);
    QTest::mouseMove(&s.form1, QPoint(1, 1));  // a real move, wherever the pointer was
    QTest::mouseMove(widget, QPoint(5, 5));
    QCOMPARE(Parts(s.form1).Text1->text(), hint);
    QVERIFY(Parts(s.form1).panel->tmrMsg.isActive());
    QCOMPARE(Parts(s.form1).panel->tmrMsg.interval(), 7000);
    QCOMPARE(s.fx.ctx->PanelLastingText, lasting);
    Parts(s.form1).panel->MsgTick();  // seven seconds later
    QCOMPARE(Parts(s.form1).Text1->text(), lasting);
    QVERIFY(!Parts(s.form1).panel->tmrMsg.isActive());
}

// A hint is started over Command2 and RemainingToday set to 59; moving onto the panel cancels the
// hint and rebuilds the lasting text from the current settings, where 59 seconds read as 0h 0m
// 59s.
void TestForm1::hoverOverPanelRecomposes() {
    Started s;
    QTest::mouseMove(Parts(s.form1).Command2, QPoint(5, 5));
    s.fx.setSlot(RemainingToday, QStringLiteral("59"));
    QTest::mouseMove(Parts(s.form1).Text1->viewport(), QPoint(20, 20));
    QVERIFY(!Parts(s.form1).panel->tmrMsg.isActive());
    QVERIFY(Parts(s.form1).Text1->text().contains(QString::fromUtf8("время:  0h  0m  59s\r\n")));
    QCOMPARE(s.fx.ctx->PanelLastingText, Parts(s.form1).Text1->text());
}

// Real timers: the counter ticks every 1000 ms, and both waits allow five seconds.
void TestForm1::timersAreWired() {
    Started s;
    QCOMPARE(Parts(s.form1).tmrOff->interval(), 1000);
    // The caption's timer wakes once a second, just after the second changes.
    QVERIFY(Parts(s.form1).tmrShowTime->interval() >= 1 &&
            Parts(s.form1).tmrShowTime->interval() <= 1001);
    // Real time passes: the counter and the caption move on their own. On a busy machine a
    // second may have gone by before a look, so the caption is held to the counter as it stands.
    QTRY_VERIFY_WITH_TIMEOUT(s.form1.offTag().toInt() < 200, 5000);
    // The counter is read once, and the title is checked against that same value, so a tick
    // between the two reads cannot make them disagree.
    const auto captionShowsCounter = [&s] {
        const QString off = s.form1.offTag();
        return off.toInt() < 200 &&
               s.form1.windowTitle().endsWith(QString::fromUtf8(" %1 сек.").arg(off));
    };
    QTRY_VERIFY_WITH_TIMEOUT(captionShowsCounter(), 5000);
    // A short message is shown, and the check waits up to five seconds for the panel to return to
    // the lasting text by its own timer, with no MsgTick call.
    Parts(s.form1).panel->Show(QStringLiteral("x"), 1, 0);
    QTRY_COMPARE_WITH_TIMEOUT(Parts(s.form1).Text1->text(), s.fx.ctx->PanelLastingText, 5000);
}

// close() is refused: the window stays shown and the program does not end.
void TestForm1::closingDoesNotEndTheGuard() {
    Started s;
    s.form1.close();
    QVERIFY(s.form1.isVisible());
    QVERIFY(s.fx.endedWith.isEmpty());

    // Closing the taskbar window during play is a pause, with the time kept.
    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    s.fx.fake.clock.advance(20000);
    s.form1.form3()->Timer1_Tick();
    s.fx.fake.clock.advance(3000);
    s.form1.form3()->close();
    QVERIFY(s.form1.isVisible());
    QVERIFY(!s.form1.form3()->isVisible());
    QVERIFY(!s.form1.form3()->playing());
    QVERIFY(Parts(s.form1).tmrOff->isActive());
    // 20 seconds counted at the tick plus 3 more counted at the close: 4500 − 23 = 4477 on disk.
    QCOMPARE(s.fx.fileSlot(RemainingToday), QStringLiteral("4477"));
    QVERIFY(s.fx.endedWith.isEmpty());
}

// ShowTimeTick first takes the clock's reading, so a later jump can be measured from it.
void TestForm1::clockChangeShowsNotice() {
    Started s;
    s.form1.ShowTimeTick();
    // The kernel tells of the change: it is undone at once, without waiting for a tick.
    s.fx.fake.clock.advance(100);
    s.fx.fake.clock.jump(60000);
    Q_EMIT s.fx.fake.clockChanges.clockSet();
    // The notice window is created on the first change; its text is the time notice and its title
    // is blank.
    QTRY_VERIFY(s.form1.form4() && s.form1.form4()->isVisible());
    QCOMPARE(Part<QLabel>(s.form1.form4(), "Label1")->text(), kTimeNoticeText);
    QCOMPARE(s.form1.form4()->windowTitle().trimmed(), QString());
    // The jump is set back exactly once.
    QCOMPARE(s.fx.fake.clock.setCalls.size(), 1);
    // A second change goes to the same open window.
    QPointer<ui::Form4> first = s.form1.form4();
    s.fx.fake.clock.advance(100);
    s.fx.fake.clock.jump(-5000);
    Q_EMIT s.fx.fake.clockChanges.clockSet();
    QTRY_COMPARE(s.fx.fake.clock.setCalls.size(), 2);
    QCOMPARE(s.form1.form4(), first);
    // Without the service, no clockSet event arrives, so the change is found by the next
    // ShowTimeTick, which sets the clock back a third time.
    if (!GuardFixture::withService()) {
        // Untold (no kernel events), the window's once-a-second look finds it.
        s.fx.fake.clock.advance(100);
        s.fx.fake.clock.jump(120000);
        s.form1.ShowTimeTick();
        QCOMPARE(s.fx.fake.clock.setCalls.size(), 3);
    }
    // "Ok" closes it.
    QTest::mouseClick(Part<QPushButton>(s.form1.form4(), "Command1"), Qt::LeftButton);
    // The QPointer becomes null only when the notice is deleted, so Ok must delete it, not just
    // hide it.
    QTRY_VERIFY(!first);
}

// "ab3Ж.z" ends as "AB3Z": Latin letters are upper-cased, digits kept, and the Cyrillic letter and
// the dot dropped; the box shows one asterisk per kept character.
void TestForm1::passwordBoxTakesOnlyTheAlphabet() {
    Started s;
    Parts(s.form1).txtPass->setFocus();
    for (const QChar c : QString::fromUtf8("ab3Ж.z"))
        QTest::sendKeyEvent(QTest::Click, Parts(s.form1).txtPass, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    QCOMPARE(Parts(s.form1).txtPass->text(), QStringLiteral("AB3Z"));
    QCOMPARE(Parts(s.form1).txtPass->displayText(), QStringLiteral("****"));
}

// Enter in the password box does nothing, even after a button had the focus; Enter on the
// focused button clicks it.
void TestForm1::enterActsOnlyOnTheFocusedButton() {
    Started s;
    QApplication::setActiveWindow(&s.form1);
    QVERIFY(QTest::qWaitForWindowActive(&s.form1));
    // PARENT is the password the fixture writes, so a click on Вход would end the program.
    Parts(s.form1).txtPass->setText(QStringLiteral("PARENT"));
    // Focusing the button first and then the box checks that Enter in the box stays inert after a
    // button has held the focus.
    Parts(s.form1).cmdEingang->setFocus(Qt::TabFocusReason);
    Parts(s.form1).txtPass->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Parts(s.form1).txtPass, Qt::Key_Return);
    QTest::keyClick(Parts(s.form1).txtPass, Qt::Key_Enter);
    QVERIFY(s.fx.endedWith.isEmpty());
    QVERIFY(s.form1.isVisible());
    // Return on the focused Вход ends the program with status 0 and no power call.
    Parts(s.form1).cmdEingang->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Parts(s.form1).cmdEingang, Qt::Key_Return);
    QCOMPARE(s.fx.endedWith, QList<int>{0});
    QVERIFY(s.fx.fake.power.calls.isEmpty());
}

// The notice opens with the focus on its Ok button, and Return there closes and deletes it.
void TestForm1::noticeOkTakesEnter() {
    Started s;
    s.form1.ShowNotice(kTimeNoticeText);
    QPointer<ui::Form4> notice = s.form1.form4();
    QApplication::setActiveWindow(notice);
    QVERIFY(QTest::qWaitForWindowActive(notice));
    QCOMPARE(QApplication::focusWidget(), Part<QPushButton>(notice, "Command1"));
    QTest::keyClick(Part<QPushButton>(notice, "Command1"), Qt::Key_Return);
    QTRY_VERIFY(!notice);
}

// Access is asked at "Старт" only: a period started a minute before the interval's end goes on
// past it with the whole of today's time.
void TestForm1::playRunsPastTheIntervalsEnd() {
    // Started one minute before 18.00; 480 ticks of 250 ms are 120 seconds, so 4500 − 120 = 4380
    // remain while play goes on past the interval's end.
    Started s(QStringLiteral("4500"), QTime(17, 59));
    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    ui::Form3* form3 = s.form1.form3();
    QVERIFY(form3->playing());
    for (int i = 0; i < 4 * 120; ++i) {
        s.fx.fake.clock.advance(250);
        form3->Timer1_Tick();
    }
    QVERIFY(form3->playing());
    QCOMPARE(s.fx.table()[RemainingToday], QStringLiteral("4380"));
    QVERIFY(s.fx.fake.power.calls.isEmpty());
}

// Saves that fail do not stop the play period: it counts on and still ends at zero.
void TestForm1::playGoesOnWhenSavesFail() {
    // 90 seconds left; the file is blocked only after Start, so every save during play fails.
    Started s(QStringLiteral("90"));
    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    ui::Form3* form3 = s.form1.form3();
    s.fx.blockTheFile();
    for (int i = 0; i < 4 * 89; ++i) {
        s.fx.fake.clock.advance(250);
        form3->Timer1_Tick();
    }
    QVERIFY(form3->playing());
    // The table in memory still counts down: 89 seconds used leave 1, shown as 0h 0m1s.
    QCOMPARE(s.fx.table()[RemainingToday], QStringLiteral("1"));
    QCOMPARE(form3->windowTitle(), QString::fromUtf8("ещё 0h 0m1s"));
    QVERIFY(s.fx.fake.power.calls.isEmpty());
    // Four more quarter-second ticks use the last second: zero, shutdown, status 0.
    for (int i = 0; i < 4; ++i) {
        s.fx.fake.clock.advance(250);
        form3->Timer1_Tick();
    }
    QCOMPARE(s.fx.table()[RemainingToday], QStringLiteral("0"));
    QCOMPARE(s.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
    QCOMPARE(s.fx.endedWith, QList<int>{0});
}

// A hint shows for seven seconds from the last move over its control.
void TestForm1::secondMoveRestartsTheHint() {
    // The first move off the control makes the second one an entry onto Command1.
    Started s;
    QTest::mouseMove(&s.form1, QPoint(1, 1));
    QTest::mouseMove(Parts(s.form1).Command1, QPoint(5, 5));
    QVERIFY(Parts(s.form1).panel->tmrMsg.isActive());
    // After 1.5 s of real time a move at another point on the same control restarts the seven
    // seconds: more than 6000 ms remain instead of about 5500.
    QTest::qWait(1500);
    QTest::mouseMove(Parts(s.form1).Command1, QPoint(9, 7));
    QCOMPARE(Parts(s.form1).Text1->text(), kRestartHint);
    QVERIFY2(Parts(s.form1).panel->tmrMsg.remainingTime() > 6000,
             qPrintable(QString::number(Parts(s.form1).panel->tmrMsg.remainingTime())));
}

namespace {

// The fixture's day, 12 December 2026, is a Saturday.
const QByteArray kSaturdays =
    "[sat]\nduration = \"00.45\"\nintervals = [\"09.00-12.00\", \"15.45-16.30\"]\n";

// Writes week.toml beside the settings file; the fixture's passMidnight then makes the service
// read it.
void WriteWeek(GuardFixture& fx, const QByteArray& bytes) {
    WriteAll(fx.dir.filePath(QStringLiteral("week.toml")), bytes);
    fx.passMidnight();  // the service's next look
}

}  // namespace

// The week allows 09.00 to 12.00 and 15.45 to 16.30 on this day. 15:40 is inside the settings'
// 15.30 to 18.00 but not the week's, so it is refused; 16:30, the end, is refused too.
void TestForm1::theWeek_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("allowed");
    // clang-format off
    QTest::newRow("inside the settings' interval, not the week's") << QTime(15, 40) << false;
    QTest::newRow("inside the week's second interval") << QTime(16, 0) << true;
    QTest::newRow("inside the week's first interval") << QTime(10, 0) << true;
    QTest::newRow("at the end of the week's interval") << QTime(16, 30) << false;
    // clang-format on
}

// A week the parent wrote decides from the next look on, and the panel says today's rule in
// the same words; a broken edit of it changes nothing.
void TestForm1::theWeek() {
    QFETCH(QTime, now);
    QFETCH(bool, allowed);
    Started s(QStringLiteral("4500"), now);
    WriteWeek(s.fx, kSaturdays);
    // Hovering a control and then the panel rebuilds the lasting text from the rules now in force.
    QTest::mouseMove(Parts(s.form1).Command2, QPoint(5, 5));
    QTest::mouseMove(Parts(s.form1).Text1->viewport(), QPoint(20, 20));
    // Both intervals are listed, joined by a comma, with the week's 00.45; the remaining time is
    // still the 4500 seconds from the settings.
    const QString figures = QString::fromUtf8(
        "Время, отведённое для игр: c 09.00 до 12.00, c 15.45 до 16.30\r\n"
        "Ежедневная продолжительность игры: 00.45\r\n"
        "Неиспользованное на сегодня время:  1h  15m  0s\r\n");
    QVERIFY2(Parts(s.form1).Text1->text().contains(figures),
             qPrintable(Parts(s.form1).Text1->text()));

    // A duration of 25.00 is refused, and the panel must still show the same figures from the
    // earlier week.
    WriteWeek(s.fx, kSaturdays + "[sun]\nduration = \"25.00\"\n");
    QTest::mouseMove(Parts(s.form1).Command2, QPoint(5, 5));
    QTest::mouseMove(Parts(s.form1).Text1->viewport(), QPoint(20, 20));
    QVERIFY(Parts(s.form1).Text1->text().contains(figures));

    // Whether play starts follows the row's expectation, judged by the week's intervals.
    QTest::mouseClick(Parts(s.form1).cmdStartStop, Qt::LeftButton);
    QCOMPARE(s.form1.form3()->playing(), allowed);
    // Today's rest is the day's as it opened; the week refills from the next day on.
    QCOMPARE(s.fx.table()[RemainingToday], QStringLiteral("4500"));
}

// QTEST_MAIN builds a full QApplication, which the widgets need.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
