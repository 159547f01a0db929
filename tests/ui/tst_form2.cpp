/*
 * Tests the settings dialog Form2 through Qt Test by building a GuardFixture and a Form1, either
 * directly or through Opened. Opened types the parent password into the main window and clicks its
 * settings button, so the dialog opens the way it does at run time. Each slot drives the dialog's
 * widgets through Parts(...) and then checks the panel text, field colours, timers, the in-memory
 * settings table, the settings file bytes, the recorded autostart calls and the exit codes in
 * fx.endedWith. Data-driven slots take their rows from the matching _data method. Message boxes
 * are answered by a zero-delay timer that must be queued before the call that opens the box.
 */
#include "expecteddialogtexts.h"
#include "support/startedwindow.h"
#include "ui/common/guardstyle.h"
#include "ui/common/messagepanel.h"
#include "ui/common/paneltextbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/settingsdialog/clocklineedit.h"
#include "ui/settingsdialog/form2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace morvaline;
using namespace morvaline::test;
using morvaline::ui::Form1;
using morvaline::ui::Form2;

namespace {

// The dialog opened from the password gate of a started main window.
struct Opened : StartedWindow {
    // A QPointer becomes null once the dialog object is deleted, which lets okStores and
    // cancelAfterEditingChangesNothing wait for deletion with QTRY_VERIFY(!o.form2); it is also
    // null when the gate gives no dialog.
    QPointer<Form2> form2;

    // Goes through the real gate: "PARENT" is the password the fixture's table holds, so the
    // settings click opens the dialog instead of refusing; the QVERIFY only runs when a dialog
    // came back.
    Opened() {
        Parts(form1).txtPass->setText(QStringLiteral("PARENT"));
        form1.cmdSetings_Click();
        form2 = form1.settingsDialog();
        // The service answers the gate from inside a call: the dialog is up once shown.
        if (form2)
            QVERIFY(QTest::qWaitForWindowExposed(form2));
    }

    // Reads the settings file's raw bytes so tests can prove that nothing was written; an
    // unopenable file yields an empty array, so a missing file compares equal only to another
    // missing file.
    QByteArray file() const {
        QFile f(fx.dir.filePath(QStringLiteral("rivirev.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // setText bypasses the key filtering that clockFieldKeys checks, so rows can feed values such
    // as "ab.cd" or "18.00.00" that typing could never produce.
    void setTimes(const QString& from, const QString& to, const QString& duration) {
        Parts(*form2).txtHourAb->setText(from);
        Parts(*form2).txtHourBis->setText(to);
        Parts(*form2).txtUhrLong->setText(duration);
    }
};

// What the parent reads when the settings file could not be written.
const QString kExpectedSaveFailed = QString::fromUtf8(
    "Настройки НЕ сохранены: файл настроек не удалось записать. Проверьте свободное место на "
    "диске и права доступа к папке настроек, затем нажмите кнопку ещё раз. ");

// The Base palette role is the colour a field is filled with; okFaults compares it with
// Form2::kErrorColor to tell whether a field is marked as faulty.
QColor Base(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// Answers the next message box with OK, keeping its text.
void AnswerNextMessageBox(QString* text) {
    // The zero-delay timer first fires on the next event-loop turn, which for a modal box is the
    // box's own loop; if no modal box is up then, text is left as it was, so an empty text means
    // no box appeared.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *text = box->windowTitle() + QLatin1Char('|') + box->text();
        // Accepting closes the box and lets the call that opened it return to the test.
        box->accept();
    });
}

}  // namespace

// Qt Test runs each private slot in order of declaration; slots ending in _data supply rows to the
// slot of the same name without that suffix.
class TestForm2 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot, so each dialog built later is built after
    // InstallGuardStyle has been called.
    void initTestCase() { ui::InstallGuardStyle(); }
    void loading_data();
    void loading();
    void infoText();
    void okFaults_data();
    void okFaults();
    void intervalFaultBlinksAndHoldsTheOkHint();
    void okStores_data();
    void okStores();
    void cancelAfterEditingChangesNothing();
    void passwordStore_data();
    void passwordStore();
    void failedSaveIsToldAndDialogStays_data();
    void failedSaveIsToldAndDialogStays();
    void clockFieldKeys();
    void hints();
    void controlTexts();
    void enterActsOnlyOnTheFocusedButton_data();
    void enterActsOnlyOnTheFocusedButton();
    void escapeDoesNothingCloseBoxCancels();
    void storedPasswordStaysThroughCancel();
    void failedOkLeavesTheAutostartEntry();
};

// Only the exact upper-case "JA" turns a switch on: the lower-case "ja" and empty rows load as
// off, and the rows use the same value for both slots.
void TestForm2::loading_data() {
    QTest::addColumn<QString>("autoStart");
    QTest::addColumn<QString>("clockLock");
    QTest::addColumn<bool>("ja");
    QTest::addColumn<bool>("locked");
    // clang-format off
    QTest::newRow("JA, JA") << "JA" << "JA" << true << true;
    QTest::newRow("NEIN, NEIN") << "NEIN" << "NEIN" << false << false;
    QTest::newRow("lower case ja is off") << "ja" << "ja" << false << false;
    QTest::newRow("empty is off") << "" << "" << false << false;
    // clang-format on
}

void TestForm2::loading() {
    QFETCH(QString, autoStart);
    QFETCH(QString, clockLock);
    QFETCH(bool, ja);
    QFETCH(bool, locked);
    // The check runs before the fixture is built, so no fixture or window is created for a skipped
    // row.
    if (GuardFixture::withService() && !ja)
        QSKIP("with the autostart switch off the service guards no session: there is no window");
    // Built without the gate, so the fields show what the fixture's table holds; the same three
    // times appear in the file bytes checked in storedPasswordStaysThroughCancel.
    GuardFixture fx;
    fx.setSlot(AutoStart, autoStart);
    fx.setSlot(ClockLock, clockLock);
    Form1 form1(*fx.ctx);
    Form2 form2(*fx.ctx, form1);
    QCOMPARE(Parts(form2).txtHourAb->text(), QStringLiteral("15.30"));
    QCOMPARE(Parts(form2).txtHourBis->text(), QStringLiteral("18.00"));
    QCOMPARE(Parts(form2).txtUhrLong->text(), QStringLiteral("01.15"));
    QCOMPARE(Parts(form2).optAutoStartJa->isChecked(), ja);
    QCOMPARE(Parts(form2).optAutoStartNein->isChecked(), !ja);
    QCOMPARE(Parts(form2).chkNoChTm->isChecked(), locked);
    // The reset box starts ticked in every row whatever the table says, and the new-password box
    // starts empty.
    QVERIFY(Parts(form2).ChkReset->isChecked());
    QVERIFY(Parts(form2).txtNeuPass->text().isEmpty());
    QCOMPARE(form2.windowTitle(), QString::fromUtf8(" Morvaline - Настройки"));
    QCOMPARE(form2.size(), QSize(584, 448));

    // Focus is only given once the window is shown and active, which is why the check waits for
    // activation before reading focusWidget.
    form2.show();
    QApplication::setActiveWindow(&form2);
    QVERIFY(QTest::qWaitForWindowActive(&form2));
    QCOMPARE(QApplication::focusWidget(), Parts(form2).txtHourAb);
}

// InfoText is checked paragraph by paragraph after splitting on CRLF: the normal text has six
// parts, the first three shared with the first-use text.
void TestForm2::infoText() {
    GuardFixture fx;
    Form1 form1(*fx.ctx);
    const QStringList common = {kExpectedInfoParagraph1, kExpectedInfoParagraph2,
                                kExpectedInfoParagraph3};
    Form2 normal(*fx.ctx, form1);
    const QStringList six = normal.InfoText.split(QStringLiteral("\r\n"));
    QCOMPARE(six.size(), 6);
    QCOMPARE(six.mid(0, 3), common);
    QCOMPARE(six.at(3), kExpectedInfoParagraph5);
    QCOMPARE(six.at(4), kExpectedInfoParagraph6);
    // The sixth part starts with seven spaces; its remainder is not compared.
    QVERIFY(six.at(5).startsWith(QStringLiteral("       ")));
    // The panel and the context's SettingsRestingText both hold the very same text, so either can
    // be used to restore the panel.
    QCOMPARE(Parts(normal).Text1->text(), normal.InfoText);
    QCOMPARE(fx.ctx->SettingsRestingText, normal.InfoText);

    if (GuardFixture::withService())
        return;  // the service always holds the parent's password: there is no first use
    // With this value in the Password slot the dialog builds a seven-part text whose fourth part
    // is kExpectedInfoParagraph4.
    fx.table()[Password] = QStringLiteral("7403518629");
    Form2 firstUse(*fx.ctx, form1);
    const QStringList seven = firstUse.InfoText.split(QStringLiteral("\r\n"));
    QCOMPARE(seven.size(), 7);
    QCOMPARE(seven.at(3), kExpectedInfoParagraph4);
    // A trailing line break would make split return an extra empty part, so this guards the end of
    // the text separately.
    QVERIFY(!firstUse.InfoText.endsWith(QLatin1Char('\n')));
}

// Each row gives the three typed times (from, to, duration), the expected panel message, how many
// seconds it stays, whether the panel blinks, which fields turn the error colour and which field
// gets the focus.
void TestForm2::okFaults_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("blinks");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("focus");
    const QString lb = QStringLiteral("\r\n");
    // Format faults end with a blank line and the example; order and length faults instead start
    // with kExpectedPleaseCorrect on its own line.
    const QString example = lb + lb + kExpectedExample;
    const QString from = kExpectedFromTooShort + example;
    const QString to = kExpectedToTooShort + example;
    const QString duration = kExpectedDurationTooShort + example;
    const QString order = kExpectedPleaseCorrect + lb + kExpectedFromAfterTo;
    const QString longer = kExpectedPleaseCorrect + lb + kExpectedDurationTooLong;
    const QStringList ab{"txtHourAb"}, bis{"txtHourBis"}, lng{"txtUhrLong"};
    // clang-format off
    QTest::newRow("from too short") << QStringList{"9.45", "18.00", "01.00"} << from << 9 << false << ab << "txtHourAb";
    // Both from ("9.45") and duration ("1.00") are four characters, yet only the from message
    // shows and only txtHourAb is marked: the fields are checked in order and the first fault
    // wins.
    QTest::newRow("from and duration short: from first") << QStringList{"9.45", "18.00", "1.00"} << from << 9 << false << ab << "txtHourAb";
    QTest::newRow("to too short") << QStringList{"09.45", "18.0", "01.00"} << to << 9 << false << bis << "txtHourBis";
    QTest::newRow("duration too short") << QStringList{"09.45", "18.00", ""} << duration << 9 << false << lng << "txtUhrLong";
    // "25.00" has the right five characters but is still refused as a from value, so the check
    // looks at the time and not only the length.
    QTest::newRow("five characters, no time") << QStringList{"25.00", "18.00", "01.00"} << from << 9 << false << ab << "txtHourAb";
    QTest::newRow("letters in the duration") << QStringList{"09.45", "18.00", "ab.cd"} << duration << 9 << false << lng << "txtUhrLong";
    // An eight-character value in txtHourBis gets the same message as a short one.
    QTest::newRow("too long from the file") << QStringList{"09.45", "18.00.00", "01.00"} << to << 9 << false << bis << "txtHourBis";
    // Order faults stay 7 s instead of 9, blink, and mark both clock fields while focusing the
    // first.
    QTest::newRow("from after to") << QStringList{"18.00", "09.45", "01.00"} << order << 7 << true << QStringList{"txtHourAb", "txtHourBis"} << "txtHourAb";
    // Equal from and to count as an order fault even though the duration 00.00 would fit.
    QTest::newRow("from equal to") << QStringList{"10.00", "10.00", "00.00"} << order << 7 << true << QStringList{"txtHourAb", "txtHourBis"} << "txtHourAb";
    // 09.45 to 18.00 is 8 h 15 min, so 08.16 is one minute too long; only the duration field is
    // marked.
    QTest::newRow("duration a minute too long") << QStringList{"09.45", "18.00", "08.16"} << longer << 7 << true << lng << "txtUhrLong";
    QTest::newRow("duration half an hour too long") << QStringList{"09.45", "18.00", "08.45"} << longer << 7 << true << lng << "txtUhrLong";
    // clang-format on
}

// The file bytes and table are captured before the click so the end of the slot can prove a
// refused OK writes nothing anywhere.
void TestForm2::okFaults() {
    QFETCH(QStringList, times);
    QFETCH(QString, message);
    QFETCH(int, seconds);
    QFETCH(bool, blinks);
    QFETCH(QStringList, marked);
    QFETCH(QString, focus);
    Opened o;
    const QByteArray fileBefore = o.file();
    const SettingsTable tableBefore = o.fx.table();
    o.form2->show();
    QApplication::setActiveWindow(o.form2);
    o.setTimes(times.at(0), times.at(1), times.at(2));
    // Every row runs with the clock-lock box unticked.
    Parts(*o.form2).chkNoChTm->setChecked(false);

    QTest::mouseClick(Parts(*o.form2).cmdOk, Qt::LeftButton);
    QCOMPARE(Parts(*o.form2).Text1->text(), message);
    // The message timer's interval is the row's seconds in milliseconds, e.g. 9 gives 9000.
    QCOMPARE(Parts(*o.form2).panel->tmrMsg.interval(), seconds * 1000);
    QCOMPARE(Parts(*o.form2).panel->tmrBlic.isActive(), blinks);
    const QHash<QString, QWidget*> fields = {
        {QStringLiteral("txtHourAb"), Parts(*o.form2).txtHourAb},
        {QStringLiteral("txtHourBis"), Parts(*o.form2).txtHourBis},
        {QStringLiteral("txtUhrLong"), Parts(*o.form2).txtUhrLong}};
    // Each of the three fields must carry the error colour exactly when its name is in the row's
    // marked list, so an unmarked field that turned red also fails.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        QCOMPARE(Base(it.value()) == Form2::kErrorColor, marked.contains(it.key()));
    QCOMPARE(QApplication::focusWidget(), fields.value(focus));
    // A refused OK keeps the dialog open and the main window hidden.
    QVERIFY(o.form2->isVisible());
    QVERIFY(!o.form1.isVisible());
    QCOMPARE(o.fx.table().slots, tableBefore.slots);
    QCOMPARE(o.file(), fileBefore);
    QVERIFY(o.fx.fake.autoStart.calls.isEmpty());

    // A second later every field is back to its normal colour.
    QVERIFY(Parts(*o.form2).tmrResetColor->isActive());
    // The colour reset runs one second after the fault.
    QCOMPARE(Parts(*o.form2).tmrResetColor->interval(), 1000);
    // The tick is called directly instead of waiting; it restores every field's colour and stops
    // its own timer.
    o.form2->tmrResetColor_Tick();
    for (QWidget* field : fields)
        QVERIFY(Base(field) != Form2::kErrorColor);
    QVERIFY(!Parts(*o.form2).tmrResetColor->isActive());
}

// 18.00 to 09.45 is an order fault, the kind that blinks (see the "from after to" row).
void TestForm2::intervalFaultBlinksAndHoldsTheOkHint() {
    Opened o;
    o.form2->show();
    const QColor normal = Parts(*o.form2).Text1->normalTextColor();
    o.setTimes(QStringLiteral("18.00"), QStringLiteral("09.45"), QStringLiteral("01.00"));
    QTest::mouseClick(Parts(*o.form2).cmdOk, Qt::LeftButton);
    const QString fault = Parts(*o.form2).Text1->text();
    QCOMPARE(Parts(*o.form2).panel->tmrBlic.interval(), 150);
    // Each direct BlinkPanel call stands for one 150 ms step: the first shows the text in dark
    // red, the second restores the normal colour, the third stops the blink timer, so one fault
    // blinks once.
    Parts(*o.form2).panel->BlinkPanel();  // 150 ms
    QCOMPARE(Parts(*o.form2).Text1->textColor(), QColor(192, 0, 0));
    Parts(*o.form2).panel->BlinkPanel();  // 300 ms
    QCOMPARE(Parts(*o.form2).Text1->textColor(), normal);
    Parts(*o.form2).panel->BlinkPanel();  // 450 ms
    QVERIFY(!Parts(*o.form2).panel->tmrBlic.isActive());

    // The pointer still on OK does not replace the message.
    QTest::mouseMove(Parts(*o.form2).cmdOk, QPoint(10, 10));
    QCOMPARE(Parts(*o.form2).Text1->text(), fault);
    // Over the bare dialog and back: the OK hint shows.
    QTest::mouseMove(o.form2, QPoint(2, o.form2->height() - 2));
    QVERIFY(!o.fx.ctx->OkHintBlocked);
    QTest::mouseMove(Parts(*o.form2).cmdOk, QPoint(12, 12));
    QCOMPARE(Parts(*o.form2).Text1->text(), kExpectedHintOk);

    // The end of a timed message lifts the block as well.
    o.fx.ctx->OkHintBlocked = true;
    Parts(*o.form2).panel->MsgTick();
    QVERIFY(!o.fx.ctx->OkHintBlocked);
    QCOMPARE(Parts(*o.form2).Text1->text(), o.form2->InfoText);
}

void TestForm2::okStores_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("remaining");
    // clang-format off
    QTest::newRow("duration fills the interval, reset") << QStringList{"09.45", "18.00", "08.15"} << true << true << true << "29700";
    QTest::newRow("09.45 to 18.30 for 08.45") << QStringList{"09.45", "18.30", "08.45"} << true << true << true << "31500";
    QTest::newRow("no time at all") << QStringList{"15.30", "18.00", "00.00"} << true << false << false << "0";
    QTest::newRow("no reset keeps today's rest") << QStringList{"15.30", "18.00", "01.15"} << false << false << true << "1234";
    // clang-format on
}

// Matching passwords are typed too, to show that OK leaves the Password slot alone even then.
void TestForm2::okStores() {
    QFETCH(QStringList, times);
    QFETCH(bool, reset);
    QFETCH(bool, autoStart);
    QFETCH(bool, lock);
    QFETCH(QString, remaining);
    Opened o;
    // A value no row's times produce, so the remaining column can tell a reset from a kept value.
    o.fx.setSlot(RemainingToday, QStringLiteral("1234"));
    // Thirty ticks run the main window's countdown down first, so reading "200" afterwards shows
    // it was restarted instead of left untouched.
    for (int i = 0; i < 30; ++i)
        o.form1.OffTick();
    o.setTimes(times.at(0), times.at(1), times.at(2));
    Parts(*o.form2).ChkReset->setChecked(reset);
    (autoStart ? Parts(*o.form2).optAutoStartJa : Parts(*o.form2).optAutoStartNein)
        ->setChecked(true);
    Parts(*o.form2).chkNoChTm->setChecked(lock);
    Parts(*o.form2).txtNeuPass->setText(QStringLiteral("NEW"));
    Parts(*o.form2).TxtConfPass->setText(QStringLiteral("NEW"));

    QTest::mouseClick(Parts(*o.form2).cmdOk, Qt::LeftButton);
    const SettingsTable& table = o.fx.table();
    QCOMPARE(table[AllowedFrom], times.at(0));
    QCOMPARE(table[AllowedTo], times.at(1));
    QCOMPARE(table[DailyDuration], times.at(2));
    QCOMPARE(table[AutoStart], autoStart ? QStringLiteral("JA") : QStringLiteral("NEIN"));
    QCOMPARE(table[ClockLock], lock ? QStringLiteral("JA") : QStringLiteral("NEIN"));
    QCOMPARE(table[RemainingToday], remaining);
    QCOMPARE(table[LastDate], QStringLiteral("12.12.26"));
    QCOMPARE(table[Password], QStringLiteral("PARENT"));  // OK never stores a password
    // The autostart service gets exactly the one entry the fixture builds for the chosen switch,
    // the program path when on and "off" when off.
    QCOMPARE(o.fx.fake.autoStart.calls,
             o.fx.autoStartEntry({autoStart ? QStringLiteral("on /opt/morvaline/morvaline")
                                            : QStringLiteral("off")}));
    // Every one of the kStoredSlots slots in the file must match the table, so memory and file are
    // written together.
    for (int slot = 0; slot < kStoredSlots; ++slot)
        QCOMPARE(o.fx.fileSlot(slot), table[slot]);

    // Back to the main window with a fresh countdown; the password box empties 4 s later.
    QVERIFY(o.form1.isVisible());
    QCOMPARE(o.form1.offTag(), QStringLiteral("200"));
    QVERIFY(Parts(o.form1).tmrOff->isActive());
    QVERIFY(Parts(o.form1).tmrPasReset->isActive());
    QCOMPARE(Parts(o.form1).tmrPasReset->interval(), 4000);
    QCOMPARE(Parts(o.form1).txtPass->text(), QStringLiteral("PARENT"));
    // Called directly instead of waiting 4 s; the tick empties the password box and stops its
    // timer.
    o.form1.tmrPasReset_Tick();
    QVERIFY(Parts(o.form1).txtPass->text().isEmpty());
    QVERIFY(!Parts(o.form1).tmrPasReset->isActive());
    // The dialog is deleted after OK, so this polls until the QPointer turns null.
    QTRY_VERIFY(!o.form2);
    // A stored OK returns to the main window instead of ending, unlike Cancel, which ends with
    // code 0.
    QVERIFY(o.fx.endedWith.isEmpty());
}

void TestForm2::cancelAfterEditingChangesNothing() {
    Opened o;
    const QByteArray fileBefore = o.file();
    const SettingsTable tableBefore = o.fx.table();
    o.form2->show();
    for (ui::ClockLineEdit* field :
         {Parts(*o.form2).txtHourAb, Parts(*o.form2).txtHourBis, Parts(*o.form2).txtUhrLong}) {
        field->setFocus();
        // Focusing a clock field puts the caret after its last character, so five backspaces clear
        // the five-character value before "10.00" is typed.
        QTest::keyClicks(field, QStringLiteral("\b\b\b\b\b10.00"));
    }
    QCOMPARE(Parts(*o.form2).txtHourBis->text(), QStringLiteral("10.00"));
    Parts(*o.form2).ChkReset->setChecked(false);
    Parts(*o.form2).chkNoChTm->setChecked(false);
    Parts(*o.form2).optAutoStartNein->setChecked(true);
    QTest::keyClicks(Parts(*o.form2).txtNeuPass, QStringLiteral("abc"));
    QTest::keyClicks(Parts(*o.form2).TxtConfPass, QStringLiteral("abc"));

    // Command1 is the cancel button: after every kind of edit, file, table, autostart and power
    // stay untouched and the run ends with code 0 and no main window.
    QTest::mouseClick(Parts(*o.form2).Command1, Qt::LeftButton);
    QCOMPARE(o.file(), fileBefore);
    QCOMPARE(o.fx.table().slots, tableBefore.slots);
    QVERIFY(o.fx.fake.autoStart.calls.isEmpty());
    QVERIFY(o.fx.fake.power.calls.isEmpty());
    QCOMPARE(o.fx.endedWith, QList<int>{0});
    QVERIFY(!o.form1.isVisible());
    QTRY_VERIFY(!o.form2);
}

void TestForm2::passwordStore_data() {
    QTest::addColumn<QString>("typedNew");
    QTest::addColumn<QString>("typedConfirm");
    // Rows with an empty stored column expect the mismatch box, so an accepted empty password uses
    // the marker "<empty>" instead.
    QTest::addColumn<QString>("stored");  // empty: nothing stored, the box complains
    // clang-format off
    QTest::newRow("same twice") << "ABC12" << "ABC12" << "ABC12";
    // Lower-case letters are stored as their upper-case form.
    QTest::newRow("typed in small letters") << "abc12" << "abc12" << "ABC12";
    QTest::newRow("different") << "ABC12" << "ABC13" << "";
    QTest::newRow("both empty stores the empty password") << "" << "" << "<empty>";
    // clang-format on
}

// The button's face colour is taken before typing so the slot can show when the reminder colour
// appears and when it goes.
void TestForm2::passwordStore() {
    QFETCH(QString, typedNew);
    QFETCH(QString, typedConfirm);
    QFETCH(QString, stored);
    Opened o;
    const QColor face = Parts(*o.form2).cmdNeuPass->palette().color(QPalette::Button);
    QTest::keyClicks(Parts(*o.form2).txtNeuPass, typedNew);
    // Typing only the first box does not yet change the button.
    QCOMPARE(Parts(*o.form2).cmdNeuPass->palette().color(QPalette::Button), face);
    QTest::keyClicks(Parts(*o.form2).TxtConfPass, typedConfirm);
    // Once the confirmation box has text the button shows kReminderColor; the row with both boxes
    // empty types nothing, so it is not checked there.
    if (!typedConfirm.isEmpty())
        QCOMPARE(Parts(*o.form2).cmdNeuPass->palette().color(QPalette::Button),
                 Form2::kReminderColor);
    // The box echoes one asterisk per typed character.
    QCOMPARE(Parts(*o.form2).txtNeuPass->displayText(), QString(typedNew.size(), QLatin1Char('*')));

    QString box;
    // Queued before the click because cmdNeuPass_Click may open a modal box that blocks until
    // answered.
    AnswerNextMessageBox(&box);
    o.form2->cmdNeuPass_Click();
    // On a mismatch the box text is "Morvaline|" plus kExpectedMismatch, both table and file keep
    // "PARENT", and the button keeps its reminder colour.
    if (stored.isEmpty()) {
        QCOMPARE(box, QStringLiteral("Morvaline|") + kExpectedMismatch);
        QCOMPARE(o.fx.table()[Password], QStringLiteral("PARENT"));
        QCOMPARE(o.fx.fileSlot(Password), QStringLiteral("PARENT"));
        QCOMPARE(Parts(*o.form2).cmdNeuPass->palette().color(QPalette::Button),
                 Form2::kReminderColor);
        return;
    }
    const QString expected = stored == QLatin1String("<empty>") ? QString() : stored;
    QVERIFY(box.isEmpty());
    QCOMPARE(o.fx.table()[Password], expected);
    QCOMPARE(o.fx.fileSlot(Password), expected);
    // A stored password returns the button to its original face.
    QCOMPARE(Parts(*o.form2).cmdNeuPass->palette().color(QPalette::Button), face);
    QCOMPARE(Parts(*o.form2).txtNeuPass->text(), expected);  // the boxes keep their text
}

void TestForm2::failedSaveIsToldAndDialogStays_data() {
    QTest::addColumn<bool>("passwordButton");
    QTest::newRow("OK") << false;
    QTest::newRow("password button") << true;
}

// blockTheFile makes the write fail, and each row tries a different button; either way the panel
// shows kExpectedSaveFailed, the dialog stays, and the table keeps every slot, so memory is not
// updated ahead of the file.
void TestForm2::failedSaveIsToldAndDialogStays() {
    QFETCH(bool, passwordButton);
    Opened o;
    const SettingsTable tableBefore = o.fx.table();
    o.fx.blockTheFile();
    o.form2->show();
    o.setTimes(QStringLiteral("10.00"), QStringLiteral("12.00"), QStringLiteral("01.00"));
    Parts(*o.form2).txtNeuPass->setText(QStringLiteral("NEW"));
    Parts(*o.form2).TxtConfPass->setText(QStringLiteral("NEW"));
    if (passwordButton)
        o.form2->cmdNeuPass_Click();
    else
        o.form2->cmdOk_Click();
    QCOMPARE(Parts(*o.form2).Text1->text(), kExpectedSaveFailed);
    QVERIFY(o.form2->isVisible());
    QVERIFY(!o.form1.isVisible());
    QCOMPARE(o.fx.table().slots, tableBefore.slots);
    // Even with OK, the typed but unstored password keeps the button in its reminder colour.
    QCOMPARE(Parts(*o.form2).cmdNeuPass->palette().color(QPalette::Button), Form2::kReminderColor);
}

void TestForm2::clockFieldKeys() {
    Opened o;
    o.form2->show();
    QApplication::setActiveWindow(o.form2);
    ui::ClockLineEdit* from = Parts(*o.form2).txtHourAb;
    ui::ClockLineEdit* to = Parts(*o.form2).txtHourBis;

    // Clicking into the middle puts the caret after the last digit.
    QTest::mouseClick(from, Qt::LeftButton, Qt::NoModifier, QPoint(5, from->height() / 2));
    QCOMPARE(from->cursorPosition(), 5);
    // With the caret at the end, Left, Up and Down leave it at 5.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(from, key);
        QCOMPARE(from->cursorPosition(), 5);
    }
    // Home does move to the start here, and Delete then removes the first digit: "15.30" becomes
    // "5.30".
    QTest::keyClick(from, Qt::Key_Home);
    QCOMPARE(from->cursorPosition(), 0);
    QTest::keyClick(from, Qt::Key_Delete);
    QCOMPARE(from->text(), QStringLiteral("5.30"));

    // Focusing txtHourBis puts its caret at 5, and Home, Left, Delete and End neither move it nor
    // change "18.00".
    to->setFocus();
    QCOMPARE(to->cursorPosition(), 5);
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Left, Qt::Key_Delete, Qt::Key_End}) {
        QTest::keyClick(to, key);
        QCOMPARE(to->cursorPosition(), 5);
        QCOMPARE(to->text(), QStringLiteral("18.00"));
    }
    // Two backspaces leave "18."; of the typed "7x5" only the 5 is kept, so the 7 and the x are
    // refused at this position.
    QTest::keyClick(to, Qt::Key_Backspace);
    QTest::keyClick(to, Qt::Key_Backspace);
    QTest::keyClicks(to, QStringLiteral("7x5"));
    QCOMPARE(to->text(), QStringLiteral("18.5"));
    // A selection never makes a typed character replace it.
    to->selectAll();
    QTest::keyClicks(to, QStringLiteral("9"));
    // The 9 is appended after the selected "18.5" instead of replacing it.
    QCOMPARE(to->text(), QStringLiteral("18.59"));
}

// Each control in the list, hovered at (2, 2), must put its own hint on the panel for 7000 ms.
void TestForm2::hints() {
    Opened o;
    o.form2->show();
    const QList<QPair<QWidget*, QString>> hints = {
        {static_cast<QWidget*>(Parts(*o.form2).ChkReset), kExpectedHintReset},
        {static_cast<QWidget*>(Parts(*o.form2).cmdNeuPass), kExpectedHintNeuPass},
        {static_cast<QWidget*>(Parts(*o.form2).Command1), kExpectedHintCancel},
        {static_cast<QWidget*>(Parts(*o.form2).optAutoStartJa), kExpectedHintAutoJa},
        {static_cast<QWidget*>(Parts(*o.form2).optAutoStartNein), kExpectedHintAutoNein},
        {static_cast<QWidget*>(Parts(*o.form2).txtNeuPass), kExpectedHintNeuPassBox},
        {static_cast<QWidget*>(Parts(*o.form2).TxtConfPass), kExpectedHintConfPass},
        {static_cast<QWidget*>(Parts(*o.form2).txtHourAb), kExpectedHintFrom},
        {static_cast<QWidget*>(Parts(*o.form2).txtHourBis), kExpectedHintTo},
        {static_cast<QWidget*>(Parts(*o.form2).txtUhrLong), kExpectedHintDuration},
        {static_cast<QWidget*>(Parts(*o.form2).cmdOk), kExpectedHintOk},
        {static_cast<QWidget*>(Parts(*o.form2).Frame1), kExpectedHintClockLock}};
    for (const auto& [control, text] : hints) {
        QTest::mouseMove(control, QPoint(2, 2));
        QCOMPARE(Parts(*o.form2).Text1->text(), text);
        QCOMPARE(Parts(*o.form2).panel->tmrMsg.interval(), 7000);
    }
    // Labels and the tick box of the clock lock have none.
    Parts(*o.form2).panel->MsgTick();
    QTest::mouseMove(Parts(*o.form2).Label7, QPoint(2, 2));
    QTest::mouseMove(Parts(*o.form2).chkNoChTm, QPoint(2, 2));
    QCOMPARE(Parts(*o.form2).Text1->text(), o.form2->InfoText);
    // The password hint is the main window's settings-button hint.
    QCOMPARE(kExpectedHintNeuPassBox,
             QString::fromUtf8("Сюда надо ввести пароль. Пароль может состоять из цифр от 0 до 9 и "
                               "латинских букв от A до Z. Длина пароля - не более 10 символов. "));
    // Over the panel: the information text, rebuilt, at once.
    QTest::mouseMove(Parts(*o.form2).txtHourAb, QPoint(2, 2));
    // A hint is started on txtHourAb first so that the move over the panel has something to
    // replace; the info text then shows at once and the message timer stops.
    QTest::mouseMove(Parts(*o.form2).Text1->viewport(), QPoint(30, 30));
    QCOMPARE(Parts(*o.form2).Text1->text(), o.form2->InfoText);
    QVERIFY(!Parts(*o.form2).panel->tmrMsg.isActive());
}

// Every caption, label and frame title of the dialog, letter for letter.
void TestForm2::controlTexts() {
    // The two frames fraPass and Frame1 have empty titles; the remaining captions come from
    // expecteddialogtexts.h, apart from the "Ok" literal and the window title.
    Opened o;
    Form2& d = *o.form2;
    QCOMPARE(d.windowTitle(), QString::fromUtf8(" Morvaline - Настройки"));
    QCOMPARE(Parts(d).Label2->text(), kExpectedLabel2);
    QCOMPARE(Parts(d).Label6->text(), kExpectedLabel6);
    QCOMPARE(Parts(d).cmdNeuPass->text(), kExpectedCmdNeuPass);
    QCOMPARE(Parts(d).fraPass->title(), QString());
    QCOMPARE(Parts(d).fraInterval->title(), kExpectedFraInterval);
    QCOMPARE(Parts(d).Label5->text(), kExpectedLabel5);
    QCOMPARE(Parts(d).Label3->text(), kExpectedLabel3);
    QCOMPARE(Parts(d).Label4->text(), kExpectedLabel4);
    QCOMPARE(Parts(d).fraDuration->title(), kExpectedFraDuration);
    QCOMPARE(Parts(d).Label1->text(), kExpectedLabel1);
    QCOMPARE(Parts(d).Label7->text(), kExpectedLabel7);
    QCOMPARE(Parts(d).Frame1->title(), QString());
    QCOMPARE(Parts(d).Label8->text(), kExpectedLabel8);
    QCOMPARE(Parts(d).optAutoStartJa->text(), kExpectedOptJa);
    QCOMPARE(Parts(d).optAutoStartNein->text(), kExpectedOptNein);
    QCOMPARE(Parts(d).cmdOk->text(), QStringLiteral("Ok"));
    QCOMPARE(Parts(d).Command1->text(), kExpectedCancel);
}

// Three buttons, each with six other controls plus the button alone, make 21 rows.
void TestForm2::enterActsOnlyOnTheFocusedButton_data() {
    QTest::addColumn<QString>("button");  // had the focus before
    QTest::addColumn<QString>("field");   // has it when Enter is pressed
    const QStringList buttons = {QStringLiteral("cmdNeuPass"), QStringLiteral("cmdOk"),
                                 QStringLiteral("Command1")};
    const QStringList fields = {QStringLiteral("txtNeuPass"), QStringLiteral("TxtConfPass"),
                                QStringLiteral("txtHourAb"),  QStringLiteral("ChkReset"),
                                QStringLiteral("chkNoChTm"),  QStringLiteral("Text1")};
    for (const QString& button : buttons) {
        for (const QString& field : fields)
            QTest::addRow("%s, then %s", qPrintable(button), qPrintable(field)) << button << field;
        // An empty field means Enter is pressed on the button itself.
        QTest::addRow("%s itself", qPrintable(button)) << button << QString();
    }
}

// No button is the default: once a button has had the focus, Enter in a box still does nothing;
// Enter on the focused button clicks it.
void TestForm2::enterActsOnlyOnTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    Opened o;
    Form2& d = *o.form2;
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("cmdNeuPass"), Parts(d).cmdNeuPass},
        {QStringLiteral("cmdOk"), Parts(d).cmdOk},
        {QStringLiteral("Command1"), Parts(d).Command1},
        {QStringLiteral("txtNeuPass"), Parts(d).txtNeuPass},
        {QStringLiteral("TxtConfPass"), Parts(d).TxtConfPass},
        {QStringLiteral("txtHourAb"), Parts(d).txtHourAb},
        {QStringLiteral("ChkReset"), Parts(d).ChkReset},
        {QStringLiteral("chkNoChTm"), Parts(d).chkNoChTm},
        {QStringLiteral("Text1"), Parts(d).Text1}};
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Different texts in the two password boxes: a click of "Запомнить пароль" would show the
    // mismatch box.
    Parts(d).txtNeuPass->setText(QStringLiteral("ONE"));
    Parts(d).TxtConfPass->setText(QStringLiteral("TWO"));
    auto* pressed = static_cast<QPushButton*>(controls.value(button));
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    QString box;
    AnswerNextMessageBox(&box);
    // Focus passes through the button first, so a button that had kept itself as the dialog's
    // default would be clicked by Enter pressed in the field afterwards.
    pressed->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), pressed);
    if (!field.isEmpty()) {
        QWidget* target = controls.value(field);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
    }
    // Recorded so that an Enter that toggled ChkReset would be noticed.
    const bool checkedBefore = Parts(d).ChkReset->isChecked();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused, Qt::Key_Return);
    if (!field.isEmpty())
        QTest::keyClick(focused, Qt::Key_Enter);  // the keypad's Enter
    // Lets queued work run, including the box-answer timer, which leaves box empty when no box
    // opened.
    QApplication::processEvents();

    // In a field row, Return and keypad Enter must click no button, open no box, end nothing,
    // close nothing and leave the reset box as it was.
    if (!field.isEmpty()) {
        QCOMPARE(clicks.count(), 0);
        QVERIFY(box.isEmpty());
        QVERIFY(o.fx.endedWith.isEmpty());
        QVERIFY(d.isVisible());
        QCOMPARE(Parts(d).ChkReset->isChecked(), checkedBefore);
        return;
    }
    // On the button itself Enter clicks it; for Command1 that cancel ends the run with code 0.
    QVERIFY(clicks.count() >= 1);
    if (button == QLatin1String("Command1"))
        QCOMPARE(o.fx.endedWith, QList<int>{0});
}

// Escape is no cancel; the close box of the dialog opened from the password gate is.
void TestForm2::escapeDoesNothingCloseBoxCancels() {
    // Escape is pressed both in a field and on the dialog itself, and neither closes the dialog or
    // ends the run.
    Opened o;
    const QByteArray before = o.file();
    QApplication::setActiveWindow(o.form2);
    QVERIFY(QTest::qWaitForWindowActive(o.form2));
    Parts(*o.form2).txtHourBis->setFocus();
    QTest::keyClick(Parts(*o.form2).txtHourBis, Qt::Key_Escape);
    QTest::keyClick(o.form2, Qt::Key_Escape);
    QVERIFY(o.form2->isVisible());
    QVERIFY(o.fx.endedWith.isEmpty());

    // A field is edited first, so close() cancels a dialog with pending changes; it ends with code
    // 0, leaves the file unchanged and the main window hidden.
    QTest::keyClicks(Parts(*o.form2).txtHourBis, QStringLiteral("\b"));
    o.form2->close();
    QCOMPARE(o.fx.endedWith, QList<int>{0});
    QCOMPARE(o.file(), before);
    QVERIFY(!o.form1.isVisible());
}

// A password stored with its button stays when the dialog is then cancelled; the other edits go.
void TestForm2::storedPasswordStaysThroughCancel() {
    // The password is stored before the other edits, so the cancel only undoes what came after it.
    Opened o;
    Parts(*o.form2).txtNeuPass->setText(QStringLiteral("MAMA7"));
    Parts(*o.form2).TxtConfPass->setText(QStringLiteral("MAMA7"));
    o.form2->cmdNeuPass_Click();
    o.setTimes(QStringLiteral("09.00"), QStringLiteral("10.00"), QStringLiteral("00.30"));
    Parts(*o.form2).optAutoStartNein->setChecked(true);
    Parts(*o.form2).chkNoChTm->setChecked(false);
    QTest::mouseClick(Parts(*o.form2).Command1, Qt::LeftButton);
    QCOMPARE(o.fx.endedWith, QList<int>{0});
    // The file holds MAMA7 in the first line and the values as loaded in the other seven, none of
    // the edited times or switches, each in quotes and ended by CRLF.
    QCOMPARE(o.file(), QByteArray("\"MAMA7\"\r\n\"01.15\"\r\n\"15.30\"\r\n\"18.00\"\r\n\"JA\"\r\n"
                                  "\"12.12.26\"\r\n\"4500\"\r\n\"JA\"\r\n"));
    QVERIFY(o.fx.fake.autoStart.calls.isEmpty());
}

// An OK whose save fails leaves nothing behind: not the file, not memory, not the autostart
// entry; the OK that then goes through writes the entry once.
void TestForm2::failedOkLeavesTheAutostartEntry() {
    // The file is blocked before OK, so this first OK fails.
    Opened o;
    o.fx.blockTheFile();
    Parts(*o.form2).optAutoStartNein->setChecked(true);
    o.form2->cmdOk_Click();
    // The failed OK neither calls the autostart service nor moves the table's AutoStart off "JA".
    QCOMPARE(Parts(*o.form2).Text1->text(), kExpectedSaveFailed);
    QVERIFY(o.fx.fake.autoStart.calls.isEmpty());
    QCOMPARE(o.fx.table()[AutoStart], QStringLiteral("JA"));

    // With the file writable again, the same switch produces exactly one "off" entry and "NEIN" in
    // the file.
    o.fx.freeTheFile();
    o.form2->cmdOk_Click();
    QCOMPARE(o.fx.fake.autoStart.calls, o.fx.autoStartEntry({QStringLiteral("off")}));
    QCOMPARE(o.fx.fileSlot(AutoStart), QStringLiteral("NEIN"));
}

// Creates the QApplication the widgets need and runs every slot of TestForm2.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
