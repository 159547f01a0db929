/*
 * Tests the play warnings through a started main window: `Started` drives the play window with a
 * fake clock and collects what the fake notifier, beeper and power objects recorded. Each tick
 * moves the clock 250 ms and runs the play window's timer once, so one second of play takes four
 * ticks. Most tests press "Старт", tick to a chosen number of seconds left, then check the
 * notices, sounds, status icon or power calls. Service-only paths go through `fx.rig` and are
 * checked only when `GuardFixture::withService()` is true. The last test works only on environment
 * variables and `PreferXWayland()`.
 */
#include "expectedtexts.h"
// The warnings beside the windows: desktop notifications, the sounds of the beeps, the status
// icon, and the choice of X11 under Wayland.
#include "app/guardapp.h"
#include "support/startedwindow.h"
#include "system/soundbeeper.h"
#include "ui/common/texts.h"
#include "ui/mainwindow/form1.h"
#include "ui/playwindow/form3.h"

#include <QFile>
#include <QMenu>
#include <QTest>

#include <map>

using namespace morvaline;
using namespace morvaline::test;
using morvaline::ui::Form1;
using morvaline::ui::Form3;

namespace {

struct Started : StartedWindow {
    explicit Started(const QString& remaining) : StartedWindow(remaining) {}
    Form3* form3() { return form1.form3(); }
    // Seconds of play left, read from the RemainingToday entry of the fixture's table.
    qint64 left() { return fx.table()[RemainingToday].toLongLong(); }
    void tick() {
        // 250 ms per tick: 4500 seconds left fall to 4495 after 5000 ms, so 1000 clock units make
        // one second.
        fx.fake.clock.advance(250);
        form3()->Timer1_Tick();
    }
    // Ticks until `seconds` of play are left.
    void playTo(qint64 seconds) {
        // Stops as soon as the count reaches `seconds` or the play ends, so it never ticks past
        // zero.
        while (form3()->playing() && left() > seconds)
            tick();
    }
    // Empty once a notice has been withdrawn; `notifier.log` keeps every notice ever sent.
    const std::optional<sys::Notice>& shown() { return fx.fake.notifier.shown; }
    // "Старт", then ticks until the play ends: the notices shown, by the seconds left then.
    std::map<qint64, sys::Notice> playToZero() {
        form1.cmdStartStop_Click();
        // One tick before the loop starts the play, so `playing()` is already true when the loop
        // first checks it.
        form3()->Timer1_Tick();
        std::map<qint64, sys::Notice> at;
        qsizetype seen = 0;
        while (form3()->playing()) {
            tick();
            // Only notices logged since the last tick are keyed, each by the seconds left after
            // the tick that sent it. Because `emplace` keeps the first entry, a second notice at
            // the same second would be dropped.
            for (; seen < fx.fake.notifier.log.size(); ++seen)
                at.emplace(left(), fx.fake.notifier.log[seen]);
        }
        return at;
    }
};

}  // namespace

// Declared outside the anonymous namespaces so that `sys::Sound` can be a QTest data column and be
// read by QFETCH.
Q_DECLARE_METATYPE(sys::Sound)

namespace {
// The same words are the notice action's label and the title of the status icon's submenu.
const QString kAskForTime = QStringLiteral("Попросить ещё времени");
}  // namespace

class TestWarnings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playNotices();
    void pauseWithdrawsAndStartsAfresh();
    void deadlineNotice();
    void soundsOfTheBeeps();
    void soundEventIds_data();
    void soundEventIds();
    void statusIconFollowsPlay();
    void statusIconClickPauses();
    void askingTheParents();
    void xwaylandChosen_data();
    void xwaylandChosen();
    // Where the parents chose to lock or end the session at zero (the service does it), the
    // warnings say so, and the window waits instead of asking for the power-off.
    void endOfPlayInItsWords_data();
    void endOfPlayInItsWords();
};

// The child asks the parents for more time from a play notice or the status icon's menu, where
// a parent can answer (the service); the answer comes as a notice.
void TestWarnings::askingTheParents() {
    Started s(QStringLiteral("200"));
    s.form1.cmdStartStop_Click();
    s.form3()->Timer1_Tick();
    // With 200 seconds left, reaching 180 brings the three-minute notice, which carries the ask
    // action.
    s.playTo(180);
    QVERIFY(s.shown());
    QMenu* menu = s.form3()->statusIcon()->contextMenu();
    if (!GuardFixture::withService()) {
        // Without the service nobody could answer: nothing offers it.
        QVERIFY(s.shown()->actions.isEmpty());
        // No menu is made at all, rather than an empty one.
        QVERIFY(!menu);
        return;
    }
    // `value(0)` returns a default action when the list is empty, so a missing action fails this
    // comparison instead of crashing.
    QCOMPARE(s.shown()->actions.value(0).label, kAskForTime);
    // The notice's action asks for 15 minutes.
    s.fx.fake.notifier.actionInvoked(s.shown()->actions.value(0).key);
    QCOMPARE(s.shown()->summary, QStringLiteral("Просьба отправлена"));
    QVERIFY(s.shown()->body.contains(QStringLiteral("15 минут")));
    // One at a time: the menu's 30 minutes are refused while it waits.
    QVERIFY(menu);
    QMenu* ask = Part<QMenu>(menu, "askForTime");
    QCOMPARE(ask->title(), kAskForTime);
    Part<QAction>(ask, "ask30")->trigger();
    QCOMPARE(s.shown()->summary, QStringLiteral("Просьба не отправлена"));
    // The parents say yes: told, and the time is there at once.
    const qint64 before = s.left();
    // `answerRequest` must report success here; the notice arrives later, so QTRY polls for it.
    QVERIFY(s.fx.rig->answerRequest(true));
    QTRY_COMPARE(s.shown()->summary, QStringLiteral("Родители разрешили"));
    QVERIFY(s.shown()->body.contains(QStringLiteral("15 минут")));
    s.tick();
    // The extra tick may cross a whole second, hence the minus one: from 180 left, at least 1079
    // is needed.
    QVERIFY(s.left() >= before + 15 * 60 - 1);
    // Asked again and refused: told once.
    Part<QAction>(ask, "ask60")->trigger();
    QVERIFY(s.fx.rig->answerRequest(false));
    QTRY_COMPARE(s.shown()->summary, QStringLiteral("Родители отказали"));
    // Counts notices so far, so any repeat of the refusal after `look()` and the event loop would
    // show up as a longer log.
    const qsizetype told = s.fx.fake.notifier.log.size();
    s.fx.rig->look();
    QCoreApplication::processEvents();
    QCOMPARE(s.fx.fake.notifier.log.size(), told);
}

void TestWarnings::endOfPlayInItsWords_data() {
    QTest::addColumn<QByteArray>("week");
    QTest::addColumn<QString>("three");
    QTest::addColumn<QString>("ten");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("lockNotice");
    // Only with the service can the end of play be anything but the power-off, so the rows differ.
    const bool service = GuardFixture::withService();
    // clang-format off
    QTest::newRow("no week: the power-off") << QByteArray() << kWarnThreeMinutesBody << kWarnTenSecondsBody << QString() << QString();
    QTest::newRow("power-off said") << QByteArray("at_zero = \"poweroff\"\n") << kWarnThreeMinutesBody << kWarnTenSecondsBody << QString() << QString();
    // In its own process the guard can only switch the computer off.
    if (!service) {
        QTest::newRow("logout: only the power-off here") << QByteArray("at_zero = \"logout\"\n") << kWarnThreeMinutesBody << kWarnTenSecondsBody << QString() << QString();
        return;
    }
    QTest::newRow("logout") << QByteArray("at_zero = \"logout\"\n")
        << QStringLiteral("Через 3 минуты сеанс завершится. Сохрани игру!")
        << QStringLiteral("Сейчас сеанс завершится.") << QStringLiteral("TerminateSession c1") << QString();
    // `lock_grace = 2` gives the two minutes named in the later notice that the session will end.
    QTest::newRow("lock") << QByteArray("at_zero = \"lock\"\nlock_grace = 2\n")
        << QStringLiteral("Через 3 минуты экран заблокируется. Сохрани игру!")
        << QStringLiteral("Сейчас экран заблокируется.") << QStringLiteral("LockSession c1")
        << QStringLiteral("Через 2 минуты сеанс завершится. Сохрани игру!");
    // clang-format on
}

void TestWarnings::endOfPlayInItsWords() {
    QFETCH(QByteArray, week);
    QFETCH(QString, three);
    QFETCH(QString, ten);
    QFETCH(QString, call);
    QFETCH(QString, lockNotice);
    Started s(QStringLiteral("200"));
    // With no week text, no week.toml is written and the defaults apply.
    if (!week.isEmpty()) {
        QFile file(s.fx.dir.filePath(QStringLiteral("week.toml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(week);
        file.close();
    }
    // Guarded here because this part runs for every row; the rows that reach `checkDeadlines`
    // below are added only with the service.
    if (s.fx.rig)
        s.fx.rig->look();
    std::map<qint64, sys::Notice> at = s.playToZero();
    // `operator[]` inserts an empty notice for a missing second, so a missing warning fails as a
    // wrong text.
    QCOMPARE(at[180].summary, kWarnThreeMinutes);
    QCOMPARE(at[180].body, three);
    QCOMPARE(at[10].body, ten);
    if (call.isEmpty()) {
        // Without a lock or logout action, the one power call is the shutdown.
        QCOMPARE(s.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
        return;
    }
    // The service's own end of play: the session is locked or ended, never the computer.
    s.fx.rig->checkDeadlines();
    // The session call comes in later, so it is polled while events run.
    QTRY_COMPARE(s.fx.rig->sessionCalls(), QStringList{call});
    QVERIFY(s.fx.fake.power.calls.isEmpty());
    // The play window is closed while the main window stays up, waiting instead of asking for the
    // power-off.
    QVERIFY(!s.form3()->isVisible());
    QVERIFY(s.form1.isVisible());
    if (!lockNotice.isEmpty()) {
        // The lock row also announces, after the lock, when the session will end.
        QTRY_COMPARE(s.shown()->body, lockNotice);
        QCOMPARE(s.shown()->summary, QStringLiteral("Время вышло"));
    }
}

void TestWarnings::playNotices() {
    Started s(QStringLiteral("200"));
    std::map<qint64, sys::Notice> at = s.playToZero();
    // Exactly three notices in 200 seconds: at 180, 60 and 10 seconds left.
    QCOMPARE(at.size(), size_t(3));
    QCOMPARE(at.count(180), size_t(1));
    QCOMPARE(at.count(60), size_t(1));
    QCOMPARE(at.count(10), size_t(1));
    QCOMPARE(at[180].summary, kWarnThreeMinutes);
    QCOMPARE(at[180].body, kWarnThreeMinutesBody);
    // Only the three-minute warning is not critical; the last minute's two are.
    QVERIFY(!at[180].critical);
    QCOMPARE(at[60].summary, kWarnOneMinute);
    QCOMPARE(at[60].body, kWarnOneMinuteBody);
    QVERIFY(at[60].critical);
    QCOMPARE(at[10].summary, kWarnTenSeconds);
    QCOMPARE(at[10].body, kWarnTenSecondsBody);
    QVERIFY(at[10].critical);
    for (const auto& [left, notice] : at)
        QVERIFY2(!notice.sound.isEmpty(), qPrintable(QString::number(left)));
    // The windows did what they always did.
    QCOMPARE(s.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
}

void TestWarnings::pauseWithdrawsAndStartsAfresh() {
    Started s(QStringLiteral("70"));
    s.form1.cmdStartStop_Click();
    s.form3()->Timer1_Tick();
    // From 70 seconds, 55 is past the one-minute mark, so that notice is up.
    s.playTo(55);
    QVERIFY(s.shown());
    QCOMPARE(s.shown()->summary, kWarnOneMinute);

    // Restored: the pause takes the notice away.
    s.form3()->showNormal();
    QTRY_VERIFY(!s.form3()->isVisible());
    // Withdrawing clears `shown` but does not add to the log, which the count of two below relies
    // on.
    QVERIFY(!s.shown());

    // Played again below a minute: nothing until the next moment, 10 seconds.
    s.form1.cmdStartStop_Click();
    s.form3()->Timer1_Tick();
    // The one-minute moment has passed and is not raised again after the pause.
    s.playTo(11);
    QVERIFY(!s.shown());
    s.playTo(10);
    QVERIFY(s.shown());
    QCOMPARE(s.shown()->summary, kWarnTenSeconds);
    QCOMPARE(s.fx.fake.notifier.log.size(), 2);
}

void TestWarnings::deadlineNotice() {
    Started s(QStringLiteral("4500"));
    // After 139 ticks the tag reads 61 and nothing has been notified; the next tick brings the
    // deadline notice.
    for (int i = 0; i < 139; ++i)
        s.form1.OffTick();
    QCOMPARE(s.form1.offTag(), QStringLiteral("61"));
    QVERIFY(s.fx.fake.notifier.log.isEmpty());
    s.form1.OffTick();
    QVERIFY(s.shown());
    QCOMPARE(s.shown()->summary, kWarnDeadline);
    QCOMPARE(s.shown()->body, kWarnDeadlineBody);
    QVERIFY(s.shown()->critical);
    // A further tick adds nothing: the deadline notice is sent once.
    s.form1.OffTick();
    QCOMPARE(s.fx.fake.notifier.log.size(), 1);

    // The child acts: the notice goes with the deadline.
    s.form1.cmdStartStop_Click();
    // Pressing "Старт" withdraws the deadline notice.
    QVERIFY(!s.shown());
}

void TestWarnings::soundsOfTheBeeps() {
    Started s(QStringLiteral("200"));
    s.form1.cmdStartStop_Click();
    s.form3()->Timer1_Tick();
    std::map<qint64, sys::Sound> soundAt;
    while (s.form3()->playing()) {
        const qsizetype before = s.fx.fake.beeper.sounds.size();
        s.tick();
        for (qsizetype i = before; i < s.fx.fake.beeper.sounds.size(); ++i) {
            // Several sounds in one second must all match the first one recorded there, which the
            // comparison checks.
            const auto [it, fresh] = soundAt.emplace(s.left(), s.fx.fake.beeper.sounds[i]);
            QCOMPARE(it->second, s.fx.fake.beeper.sounds[i]);
        }
    }
    using sys::Sound;
    // The Bell comes at 180, 120 and every ten seconds from 60, and also at 28 and 18; LastSeconds
    // comes every two seconds from 10 to 2; the Bell comes again at zero.
    const std::map<qint64, Sound> expected = {
        {180, Sound::Bell},       {120, Sound::Bell},      {60, Sound::Bell},
        {50, Sound::Bell},        {40, Sound::Bell},       {30, Sound::Bell},
        {28, Sound::Bell},        {20, Sound::Bell},       {18, Sound::Bell},
        {10, Sound::LastSeconds}, {8, Sound::LastSeconds}, {6, Sound::LastSeconds},
        {4, Sound::LastSeconds},  {2, Sound::LastSeconds}, {0, Sound::Bell}};
    QVERIFY(soundAt == expected);
}

void TestWarnings::soundEventIds_data() {
    QTest::addColumn<sys::Sound>("sound");
    QTest::addColumn<QString>("eventId");
    QTest::newRow("bell") << sys::Sound::Bell << QStringLiteral("bell");
    QTest::newRow("last seconds") << sys::Sound::LastSeconds
                                  << QStringLiteral("alarm-clock-elapsed");
}

void TestWarnings::soundEventIds() {
    QFETCH(sys::Sound, sound);
    QFETCH(QString, eventId);
    // `SoundEventId` gives Latin-1 bytes, turned into a QString so it can be compared.
    QCOMPARE(QString::fromLatin1(sys::SoundEventId(sound)), eventId);
}

void TestWarnings::statusIconFollowsPlay() {
    Started s(QStringLiteral("4500"));
    // No icon is made before play starts.
    QVERIFY(!s.form3()->statusIcon());
    s.form1.cmdStartStop_Click();
    s.form3()->Timer1_Tick();
    QSystemTrayIcon* icon = s.form3()->statusIcon();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QVERIFY(!icon->icon().isNull());
    // 4500 seconds read as 1h 15m0s; one second later the tooltip follows the window title.
    QCOMPARE(icon->toolTip(), QString::fromUtf8("ещё 1h 15m0s"));
    s.fx.fake.clock.advance(1000);
    s.form3()->Timer1_Tick();
    QCOMPARE(icon->toolTip(), s.form3()->windowTitle());
    QCOMPARE(icon->toolTip(), QString::fromUtf8("ещё 1h 14m59s"));

    // Paused by restoring the window: the icon goes.
    s.form3()->showNormal();
    QTRY_VERIFY(!s.form3()->isVisible());
    QVERIFY(!icon->isVisible());
}

void TestWarnings::statusIconClickPauses() {
    Started s(QStringLiteral("4500"));
    s.form1.cmdStartStop_Click();
    s.form3()->Timer1_Tick();
    s.fx.fake.clock.advance(5000);
    s.form3()->Timer1_Tick();
    const int beeps = s.fx.fake.beeper.beeps;

    // A right click opens nothing and pauses nothing.
    Q_EMIT s.form3()->statusIcon()->activated(QSystemTrayIcon::Context);
    QVERIFY(s.form3()->playing());

    Q_EMIT s.form3()->statusIcon()->activated(QSystemTrayIcon::Trigger);
    // Exactly the pause of a restore: the beep, the main window back, the time kept.
    QVERIFY(!s.form3()->playing());
    QCOMPARE(s.fx.fake.beeper.beeps, beeps + 1);
    QVERIFY(s.form1.isVisible());
    QTRY_VERIFY(!s.form3()->isVisible());
    QVERIFY(!s.form3()->statusIcon()->isVisible());
    // Five seconds of play were counted: 4500 fell to 4495, and the pause keeps that.
    QCOMPARE(s.fx.table()[RemainingToday], QStringLiteral("4495"));
    // The main window's off timer is running again after the pause.
    QVERIFY(Parts(s.form1).tmrOff->isActive());
}

void TestWarnings::xwaylandChosen_data() {
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("chosen");
    QTest::newRow("wayland with xwayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":1") << QByteArray("xcb");
    QTest::newRow("wayland alone")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
    // With only X11 there is nothing to change, and the variable stays unset.
    QTest::newRow("x11") << QByteArray() << QByteArray() << QByteArray(":1") << QByteArray();
    // A platform the user has already set is kept, even under Wayland with XWayland.
    QTest::newRow("the user's choice") << QByteArray("wayland") << QByteArray("wayland-0")
                                       << QByteArray(":1") << QByteArray("wayland");
}

void TestWarnings::xwaylandChosen() {
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    // The three variables are saved first, since the test changes the process's own environment.
    const QByteArray saved[3] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                 qgetenv("DISPLAY")};
    const auto set = [](const char* name, const QByteArray& value) {
        // An empty value unsets the variable, so a saved empty value is restored as unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("QT_QPA_PLATFORM", platform);
    set("WAYLAND_DISPLAY", wayland);
    set("DISPLAY", display);
    PreferXWayland();
    // Read before restoring, and the environment is restored before QCOMPARE, which returns early
    // on failure and would otherwise leave this row's variables for later tests.
    const QByteArray result = qgetenv("QT_QPA_PLATFORM");
    set("QT_QPA_PLATFORM", saved[0]);
    set("WAYLAND_DISPLAY", saved[1]);
    set("DISPLAY", saved[2]);
    QCOMPARE(result, chosen);
}

// Makes the application and runs the private slots, feeding each test its `_data` rows.
QTEST_MAIN(TestWarnings)
#include "tst_warnings.moc"
