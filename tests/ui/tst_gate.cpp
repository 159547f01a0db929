/*
 * Tests the main window's gate: what opens on the password box and Enter button, the settings
 * button, the hidden codes typed and then confirmed by a double-click on a frame, and the
 * first-use loop. Started and GuardFixture supply a started window over fakes for the clock,
 * beeper and power, and endedWith records the exit codes asked for. In the first-use loop,
 * GuardStartup builds a fresh main window with the settings dialog until a password is stored. The
 * first-use tests are skipped when the service runs.
 */
#include "app/startup.h"
#include "support/startedwindow.h"
#include "ui/common/filteredlineedit.h"
#include "ui/common/messagepanel.h"
#include "ui/common/paneltextbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/playwindow/form3.h"
#include "ui/settingsdialog/form2.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace morvaline;
using namespace morvaline::test;
using morvaline::ui::Form1;
using morvaline::ui::Form2;

namespace {

// The password goes into the table in the constructor body, after the base has built and started
// the window, so only the comparison made on Enter can see it.
struct Started : StartedWindow {
    explicit Started(const QString& password = QStringLiteral("PARENT")) {
        fx.table()[Password] = password;
    }
    // Clearing first makes each call replace the box's text. keyClicks sends real key events, so
    // the box's own filtering applies, as enter checks.
    void type(const QString& keys) {
        Parts(form1).txtPass->clear();
        QTest::keyClicks(Parts(form1).txtPass, keys);
    }
};

}  // namespace

class TestGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enter_data();
    void enter();
    void settingsOpensOverHiddenMainWindow();
    void hiddenCodes_data();
    void hiddenCodes();
    void doubleClickOnAControlIsNoCode();
    void firstUseShowsTheDialogUntilAPasswordIsStored();
    void firstUseCancelEnds();
    void firstUseCloseBox_data();
    void firstUseCloseBox();
    void firstUseLoopReadsTheFileAgain();
};

namespace {

// The protected install has no first use: the parent gives the password to --guard.
#define SkipWithService()            \
    if (GuardFixture::withService()) \
    QSKIP("no first use with the service: --guard asks the parent's password")

// The first use: the default password in the file, read as the program starts.
void FirstUse(GuardFixture& fx) {
    // The eight fields follow the settings file's order, with the first-use password first. load
    // must succeed so the table holds these values before GuardStartup reads it.
    fx.writeFile({QStringLiteral("7403518629"), QStringLiteral("02.00"), QStringLiteral("07.00"),
                  QStringLiteral("23.55"), QStringLiteral("JA"), QStringLiteral("01.01.99"),
                  QStringLiteral("0"), QStringLiteral("JA")});
    QVERIFY(fx.ctx->rules->load());
}

}  // namespace

// The typed keys are upper-cased and cut to ten characters. So a lower-case stored password, or
// one longer than ten, can never be matched: "ABCDEFGHIJK" typed arrives as "ABCDEFGHIJ".
void TestGate::enter_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    // clang-format off
    QTest::newRow("right") << "PARENT" << "PARENT" << true;
    QTest::newRow("typed in small letters") << "PARENT" << "parent" << true;
    QTest::newRow("wrong") << "PARENT" << "PAREN" << false;
    QTest::newRow("empty box") << "PARENT" << "" << false;
    QTest::newRow("empty password, empty box") << "" << "" << true;
    QTest::newRow("a code is no password") << "PARENT" << "6190QZPRNT" << false;
    QTest::newRow("lower case stored can never match") << "parent" << "parent" << false;
    QTest::newRow("stored longer than ten can never match") << "ABCDEFGHIJK" << "ABCDEFGHIJK" << false;
    // clang-format on
}

void TestGate::enter() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    Started s(stored);
    s.type(typed);
    // Opening ends the program with code 0 and hides the window. A refusal keeps the window up
    // with its off timer running. Neither case touches the power.
    QTest::mouseClick(Parts(s.form1).cmdEingang, Qt::LeftButton);
    QCOMPARE(s.fx.endedWith, opens ? QList<int>{0} : QList<int>{});
    QCOMPARE(s.form1.isVisible(), !opens);
    QCOMPARE(Parts(s.form1).tmrOff->isActive(), !opens);
    QVERIFY(s.fx.fake.power.calls.isEmpty());
    if (!opens) {
        // Worked case: "parent" typed shows "PARENT", that is typed.toUpper().left(10).
        QCOMPARE(Parts(s.form1).txtPass->text(), typed.toUpper().left(10));
        // A wrong password must not open the settings either.
        QTest::mouseClick(Parts(s.form1).cmdSetings, Qt::LeftButton);
        QVERIFY(!s.form1.settingsDialog());
        QVERIFY(s.form1.isVisible());
    }
}

void TestGate::settingsOpensOverHiddenMainWindow() {
    Started s;
    // Ten off ticks take the off tag from 200 to 190. This shows whether confirming the settings
    // restarts the count or resumes it.
    for (int i = 0; i < 10; ++i)
        s.form1.OffTick();
    s.type(QStringLiteral("PARENT"));
    QTest::mouseClick(Parts(s.form1).cmdSetings, Qt::LeftButton);
    QPointer<Form2> dialog = s.form1.settingsDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->parentWidget(), &s.form1);
    QVERIFY(!s.form1.isVisible());
    QVERIFY(!Parts(s.form1).tmrOff->isActive());
    // Opening the settings stops the countdown where it stood, while tmrShowTime goes on.
    QCOMPARE(s.form1.offTag(), QStringLiteral("190"));
    QVERIFY(Parts(s.form1).tmrShowTime->isActive());

    // While the dialog is open, clock changes are the parent's and stand.
    s.fx.fake.clock.advance(100);
    s.form1.ShowTimeTick();
    // Even an hour's jump while the dialog is open is never set back: setCalls stays empty.
    s.fx.fake.clock.jump(3600 * 1000);
    s.form1.ShowTimeTick();
    QVERIFY(s.fx.fake.clock.setCalls.isEmpty());

    // Confirmed: the main window back and running, the box emptied four seconds later.
    dialog->cmdOk_Click();
    QVERIFY(s.form1.isVisible());
    // Confirming restarts the count from 200, not from the 190 it stopped at.
    QCOMPARE(s.form1.offTag(), QStringLiteral("200"));
    QVERIFY(Parts(s.form1).tmrPasReset->isActive());
    QCOMPARE(Parts(s.form1).tmrPasReset->interval(), 4000);
    QCOMPARE(Parts(s.form1).txtPass->text(), QStringLiteral("PARENT"));
    // The timer's tick is called by hand instead of waiting 4000 ms. It both empties the box and
    // stops its own timer.
    s.form1.tmrPasReset_Tick();  // four seconds later
    QCOMPARE(Parts(s.form1).txtPass->text(), QString());
    QVERIFY(!Parts(s.form1).tmrPasReset->isActive());
    // The dialog goes away only once the event loop runs, which QTRY_VERIFY lets happen. The
    // QPointer then reads null.
    QTRY_VERIFY(!dialog);
    QVERIFY(s.fx.endedWith.isEmpty());
}

void TestGate::hiddenCodes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<int>("beeps");
    // The credit code changes the panel without a beep. The reveal code beeps once and leaves the
    // panel as it was. The password itself does nothing on a double-click.
    QTest::newRow("credit code") << "6190QZPRNT" << true << 0;
    QTest::newRow("reveal code") << "PLKRTV804" << false << 1;
    QTest::newRow("the password does nothing here") << "PARENT" << false << 0;
}

void TestGate::hiddenCodes() {
    QFETCH(QString, typed);
    QFETCH(bool, credit);
    QFETCH(int, beeps);
    Started s;
    // Stopping the blink timer lets the test step the blink by hand with BlinkPanel, so no blink
    // runs between the checks.
    Parts(s.form1).panel->tmrBlic.stop();
    const QString lasting = Parts(s.form1).Text1->text();
    s.type(typed);
    // The double-click lands at (3, 3) on Frame1 itself. The typed text stays in the box and the
    // off timer keeps running.
    QTest::mouseDClick(Parts(s.form1).Frame1, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCOMPARE(s.fx.fake.beeper.beeps, beeps);
    QCOMPARE(Parts(s.form1).txtPass->text(), typed);
    QVERIFY(Parts(s.form1).tmrOff->isActive());
    if (!credit) {
        QCOMPARE(Parts(s.form1).Text1->text(), lasting);
        return;
    }
    QCOMPARE(Parts(s.form1).Text1->text(), QString::fromUtf8(" Автор:  Ky Dorn "));
    QCOMPARE(Parts(s.form1).panel->tmrMsg.interval(), 3000);
    // The blink count is six. Seven steps leave the text dark red three times, and after them the
    // blink timer is no longer active.
    QCOMPARE(Parts(s.form1).panel->blicTag, 6);
    int reds = 0;
    for (int tick = 0; tick < 7; ++tick) {
        Parts(s.form1).panel->BlinkPanel();
        reds += Parts(s.form1).Text1->textColor() == QColor(192, 0, 0);
    }
    QCOMPARE(reds, 3);
    QVERIFY(!Parts(s.form1).panel->tmrBlic.isActive());
    // MsgTick, called by hand for the 3000 ms message timer, puts back the text that was there
    // before the code.
    Parts(s.form1).panel->MsgTick();
    QCOMPARE(Parts(s.form1).Text1->text(), lasting);
}

void TestGate::doubleClickOnAControlIsNoCode() {
    Started s;
    s.type(QStringLiteral("PLKRTV804"));
    // Double-clicks on these two frames give no beep, even with the reveal code typed.
    QTest::mouseDClick(Parts(s.form1).FraKinder, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    QTest::mouseDClick(Parts(s.form1).Frame3, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    QCOMPARE(s.fx.fake.beeper.beeps, 0);
}

void TestGate::firstUseShowsTheDialogUntilAPasswordIsStored() {
    SkipWithService();
    GuardFixture fx;
    // A stored password equal to the first-use default makes the start show the dialog with no
    // parent. The main window stays hidden and its off timer stopped.
    fx.table()[Password] = QStringLiteral("7403518629");
    GuardStartup startup(*fx.ctx);
    startup.LoadMainWindow();
    Form1* first = startup.mainWindow();
    QPointer<Form2> dialog = first->settingsDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->parentWidget());
    QVERIFY(!first->isVisible());
    QVERIFY(!Parts(*first).tmrOff->isActive());
    // The info text holds seven lines separated by CR LF.
    QCOMPARE(dialog->InfoText.split(QStringLiteral("\r\n")).size(), 7);

    // OK without a password: the dialog once more, on a fresh main window.
    dialog->cmdOk_Click();
    // OK with no new password makes the start build a fresh main window later, from the event
    // loop. QTRY waits for a different window that again has a dialog.
    QTRY_VERIFY(startup.mainWindow() != first && startup.mainWindow()->settingsDialog());
    QVERIFY(!startup.mainWindow()->isVisible());
    dialog = startup.mainWindow()->settingsDialog();

    // A password stored, then OK: the main window, counting from 200.
    Parts(*dialog).txtNeuPass->setText(QStringLiteral("PAPA"));
    Parts(*dialog).TxtConfPass->setText(QStringLiteral("PAPA"));
    // Storing the password writes it to the file at once, before OK is pressed.
    dialog->cmdNeuPass_Click();
    QCOMPARE(fx.fileSlot(Password), QStringLiteral("PAPA"));
    Form1* second = startup.mainWindow();
    dialog->cmdOk_Click();
    // With a password stored, OK gives one more window, visible and without a dialog, counting
    // from 200.
    QTRY_VERIFY(startup.mainWindow() != second);
    Form1* main = startup.mainWindow();
    QVERIFY(main->isVisible());
    QVERIFY(!main->settingsDialog());
    QCOMPARE(main->offTag(), QStringLiteral("200"));
    QVERIFY(Parts(*main).tmrOff->isActive());
    QVERIFY(Parts(*main).Text1->text().startsWith(QString::fromUtf8("Сейчас можно играть!")));
    QVERIFY(fx.endedWith.isEmpty());
}

void TestGate::firstUseCancelEnds() {
    SkipWithService();
    GuardFixture fx;
    fx.table()[Password] = QStringLiteral("7403518629");
    GuardStartup startup(*fx.ctx);
    startup.LoadMainWindow();
    // Command1_Click cancels the first use: the end with code 0, and the main window stays hidden.
    startup.mainWindow()->settingsDialog()->Command1_Click();
    QCOMPARE(fx.endedWith, QList<int>{0});
    QVERIFY(!startup.mainWindow()->isVisible());
}

void TestGate::firstUseCloseBox_data() {
    QTest::addColumn<bool>("storePassword");
    QTest::newRow("no password stored: the dialog again") << false;
    QTest::newRow("a password stored: the normal start") << true;
}

// The close box of the first-use dialog (or Alt+F4) is no cancel: the guard goes on.
void TestGate::firstUseCloseBox() {
    SkipWithService();
    QFETCH(bool, storePassword);
    GuardFixture fx;
    FirstUse(fx);
    GuardStartup startup(*fx.ctx);
    startup.LoadMainWindow();
    Form1* first = startup.mainWindow();
    QPointer<Form2> dialog = first->settingsDialog();
    QVERIFY(dialog);
    // Whether a password is stored before the close decides which of the two starts follows.
    if (storePassword) {
        Parts(*dialog).txtNeuPass->setText(QStringLiteral("MAMA"));
        Parts(*dialog).TxtConfPass->setText(QStringLiteral("MAMA"));
        dialog->cmdNeuPass_Click();
    }
    // close() stands for the close box or Alt+F4. It is no cancel, so no exit and no power call
    // follow in either case.
    dialog->close();
    QTRY_VERIFY(startup.mainWindow() != first);
    QTRY_VERIFY(!dialog);
    QVERIFY(fx.endedWith.isEmpty());
    QVERIFY(fx.fake.power.calls.isEmpty());
    Form1* next = startup.mainWindow();
    if (!storePassword) {
        QVERIFY(next->settingsDialog() && next->settingsDialog()->isVisible());
        QVERIFY(!next->isVisible());
        QVERIFY(!Parts(*next).tmrOff->isActive());
        return;
    }
    QVERIFY(!next->settingsDialog());
    QVERIFY(next->isVisible());
    QCOMPARE(next->offTag(), QStringLiteral("200"));
    QVERIFY(Parts(*next).tmrOff->isActive());
}

// Each fresh main window of the first-use loop starts from the settings file as it stands.
void TestGate::firstUseLoopReadsTheFileAgain() {
    SkipWithService();
    GuardFixture fx;
    FirstUse(fx);
    GuardStartup startup(*fx.ctx);
    // An empty function, so the unreadable-file path at the end shows nothing yet still runs
    // through to its exit code.
    startup.showUnknownError = [] {};
    startup.LoadMainWindow();
    Form1* first = startup.mainWindow();
    QPointer<Form2> dialog = first->settingsDialog();
    // Somebody else stored a password and an interval meanwhile.
    fx.writeFile({QStringLiteral("OTHER"), QStringLiteral("00.30"), QStringLiteral("08.00"),
                  QStringLiteral("22.00"), QStringLiteral("JA"), QStringLiteral("12.12.26"),
                  QStringLiteral("900"), QStringLiteral("NEIN")});
    dialog->close();
    QTRY_VERIFY(startup.mainWindow() != first);
    Form1* main = startup.mainWindow();
    QVERIFY(main->isVisible());
    // The fresh window read the file again: the other password is in the table, and the panel
    // shows the 08.00 to 22.00 interval written meanwhile.
    QCOMPARE(fx.table()[Password], QStringLiteral("OTHER"));
    QVERIFY2(Parts(*main).Text1->text().contains(QString::fromUtf8("c 08.00 до 22.00")),
             qPrintable(Parts(*main).Text1->text()));

    // A file that cannot be read any more: "Unknown Error" and the end, as at the start.
    startup.mainWindow()->hide();
    fx.blockTheFile();
    startup.LoadMainWindow();
    QCOMPARE(fx.endedWith, QList<int>{1});
}

QTEST_MAIN(TestGate)
#include "tst_gate.moc"
