#include "support/startedwindow.h"
#include "ui/mainwindow/form1.h"
#include "ui/playwindow/form3.h"

#include <QTest>

#include <map>

using namespace morvaline;
using namespace morvaline::test;
using morvaline::ui::Form1;
using morvaline::ui::Form3;

namespace {

// A play period under way, ticks stepped by hand.
struct Playing : StartedWindow {
    Form3* form3;

    explicit Playing(const QString& remaining) : StartedWindow(remaining) {
        form3 = form1.form3();
        form1.cmdStartStop_Click();
    }
    // One 250 ms tick.
    void tick() {
        fx.fake.clock.advance(250);
        form3->Timer1_Tick();
    }
};

}  // namespace

class TestForm3 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void caption_data();
    void caption();
    void firstTickShowsAndSaves();
    void savesAboutOnceAMinute();
    void warningBeepsAndTimeUp();
    void lateTickGoesBelowZero();
    void restoreWhileMainWindowVisibleDoesNothing();
    void countsOnTheMonotonicClock();
    void pausesGiveNoTimeAway();
};

void TestForm3::caption_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("caption");
    QTest::newRow("3725") << qint64(3725) << QString::fromUtf8("ещё 1h 2m5s");
    QTest::newRow("59") << qint64(59) << QString::fromUtf8("ещё 0h 0m59s");
    QTest::newRow("two hours") << qint64(7200) << QString::fromUtf8("ещё 2h 0m0s");
    QTest::newRow("600") << qint64(600) << QString::fromUtf8("ещё 0h 10m0s");
    QTest::newRow("0") << qint64(0) << QString::fromUtf8("ещё 0h 0m0s");
    QTest::newRow("-1") << qint64(-1) << QString::fromUtf8("ещё 0h 0m-1s");
}

void TestForm3::caption() {
    QFETCH(qint64, left);
    QFETCH(QString, caption);
    QCOMPARE(ui::RemainingCaption(left), caption);
}

void TestForm3::firstTickShowsAndSaves() {
    Playing p(QStringLiteral("125"));
    QCOMPARE(p.form3->windowTitle(), QStringLiteral("Morva Clock"));
    // The first tick comes late: what it counts must reach the file at once.
    p.fx.fake.clock.advance(2100);
    p.form3->Timer1_Tick();
    QCOMPARE(p.form3->windowTitle(), QString::fromUtf8("ещё 0h 2m3s"));
    // (The service saves a running period on its own minute, not on the window's ticks.)
    if (!GuardFixture::withService())
        QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("123"));
}

void TestForm3::savesAboutOnceAMinute() {
    if (GuardFixture::withService())
        QSKIP("the service saves a running period on its own minute, not on the window's ticks");
    Playing p(QStringLiteral("1000"));
    p.fx.fake.clock.advance(1000);
    p.form3->Timer1_Tick();
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("999"));
    for (int i = 1; i < PlayAccount::kSaveEveryMs / 250; ++i)
        p.tick();
    QCOMPARE(p.fx.table()[RemainingToday], QStringLiteral("940"));
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("999"));
    p.tick();  // the 241st tick, 60 s after the first
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("939"));

    // The minute runs on across a pause: a second played before it leaves 59 for the next
    // period, and its start saves only what the pause saved.
    for (int i = 0; i < 4; ++i)
        p.tick();
    p.form3->showNormal();
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("938"));  // saved by the pause
    p.form1.cmdStartStop_Click();
    for (int i = 0; i < 4 * 58; ++i)
        p.tick();
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("938"));
    for (int i = 0; i < 4; ++i)
        p.tick();
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("879"));
}

void TestForm3::warningBeepsAndTimeUp() {
    Playing p(QStringLiteral("200"));
    std::map<qint64, int> beepsAt;
    p.form3->Timer1_Tick();
    while (p.form3->playing()) {
        const int before = p.fx.fake.beeper.beeps;
        p.tick();
        const qint64 left = p.fx.table()[RemainingToday].toLongLong();
        if (p.fx.fake.beeper.beeps != before)
            beepsAt[left] += p.fx.fake.beeper.beeps - before;
    }
    const std::map<qint64, int> expected = {{180, 4}, {120, 4}, {60, 4}, {50, 4}, {40, 4},
                                            {30, 4},  {28, 4},  {20, 4}, {18, 4}, {10, 4},
                                            {8, 4},   {6, 4},   {4, 4},  {2, 4},  {0, 1}};
    QCOMPARE(beepsAt, expected);
    // Time up: saved with nothing left, then the computer is switched off.
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("0"));
    QCOMPARE(p.form3->windowTitle(), QString::fromUtf8("ещё 0h 0m0s"));
    QCOMPARE(p.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
    QCOMPARE(p.fx.endedWith, QList<int>{0});
}

void TestForm3::lateTickGoesBelowZero() {
    Playing p(QStringLiteral("3"));
    p.fx.fake.clock.advance(4000);
    p.form3->Timer1_Tick();
    QCOMPARE(p.form3->windowTitle(), QString::fromUtf8("ещё 0h 0m-1s"));
    QCOMPARE(p.fx.table()[RemainingToday], QStringLiteral("-1"));
    QCOMPARE(p.fx.fileSlot(RemainingToday), QStringLiteral("-1"));
    QCOMPARE(p.fx.fake.power.calls, QStringList{QStringLiteral("shutdown")});
}

void TestForm3::restoreWhileMainWindowVisibleDoesNothing() {
    GuardFixture fx;
    Form1 form1(*fx.ctx);
    form1.Form_Load();
    form1.show();
    form1.form3()->show();
    form1.form3()->showMinimized();
    form1.form3()->showNormal();
    QVERIFY(form1.form3()->isVisible());
    QCOMPARE(fx.fake.beeper.beeps, 0);
    QVERIFY(form1.isVisible());
}

void TestForm3::countsOnTheMonotonicClock() {
    Playing p(QStringLiteral("600"));
    // Suspend and clock changes do not eat play time; only running time counts.
    p.fx.fake.clock.suspend(3600 * 1000);
    p.fx.fake.clock.jump(-86400 * 1000LL);
    p.tick();
    p.tick();
    p.tick();
    p.tick();
    QCOMPARE(p.fx.table()[RemainingToday], QStringLiteral("599"));
}

void TestForm3::pausesGiveNoTimeAway() {
    Playing p(QStringLiteral("600"));
    // Ten periods of 1.9 s each, paused just before the second ends: 19 s of play.
    for (int period = 0; period < 10; ++period) {
        if (period > 0)
            p.form1.cmdStartStop_Click();
        for (int i = 0; i < 7; ++i)
            p.tick();
        p.fx.fake.clock.advance(150);
        p.form3->showNormal();
        QTRY_VERIFY(!p.form3->isVisible());
    }
    QCOMPARE(p.fx.table()[RemainingToday], QStringLiteral("581"));
}

QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
