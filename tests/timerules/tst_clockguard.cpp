/*
 * Tests ClockGuard, which is ticked with a dialog flag and a lock flag, keeps a baseline of the
 * clock, and undoes changes to it. When it finds a change, it sets the clock to where it should
 * be, beeps, and passes a time or date notice to a callback. Rig wires a guard to a FakeClock
 * (passed for both of its first two arguments), a FakeBeeper and a list that collects notices.
 * Small jumps, clock changes, midnight, late ticks and suspends must go unnoticed. A refused set
 * is told once and not retried. With the lock off nothing is checked, and with the dialog open
 * changes are accepted.
 */
#include "support/fakeclock.h"
#include "timerules/clockguard.h"

#include <QTest>

using namespace morvaline;
using morvaline::test::FakeBeeper;
using morvaline::test::FakeClock;

namespace {

// Name the lock argument of run and tick.
constexpr bool kOn = true;
constexpr bool kOff = false;
// Milliseconds, the unit of the fake clock's advance and jump.
constexpr qint64 kHour = 3600 * 1000;
constexpr qint64 kDay = 24 * kHour;

// A guard on a fake clock, with the notices it showed.
struct Rig {
    FakeClock clock;
    FakeBeeper beeper;
    QStringList notices;
    // Declared after the clock, beeper and list because members are initialised in declaration
    // order and the guard holds onto them; the lambda appends each notice it receives.
    ClockGuard guard{clock, clock, beeper, [this](const QString& n) { notices << n; }};

    explicit Rig(const QDateTime& start) : clock(start) {}

    // Ticks every 100 ms for the given time.
    void run(qint64 ms, bool lock = kOn, bool dialog = false) {
        // Ticks in 100 ms steps, so run(1000) is ten ticks; a length that is not a multiple of 100
        // gets one extra tick.
        for (qint64 t = 0; t < ms; t += 100) {
            clock.advance(100);
            // The tick takes the dialog flag first and the lock second, the reverse of run's
            // parameters.
            guard.ClockGuardTick(dialog, lock);
        }
    }
    void tick(bool lock = kOn, bool dialog = false) { guard.ClockGuardTick(dialog, lock); }
};

}  // namespace

class TestClockGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jumps_data();
    void jumps();
    void noTampering_data();
    void noTampering();
    void refusedRestoreIsToldAndNotRepeated_data();
    void refusedRestoreIsToldAndNotRepeated();
    void dialogAndLockOff();
};

// Forward 9 s passes and 10 s is undone; backward 0.5 s passes and 1 s is undone. A whole-day jump
// that keeps the time of day gives only the date notice. A jump that changes both gives the time
// notice first.
void TestClockGuard::jumps_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<QStringList>("notices");
    const QDateTime afternoon(QDate(2026, 12, 12), QTime(16, 0));
    QTest::newRow("forward 9 s accepted") << afternoon << qint64(9000) << QStringList();
    QTest::newRow("back half a second accepted") << afternoon << qint64(-500) << QStringList();
    QTest::newRow("forward 10 s undone") << afternoon << qint64(10000) << QStringList{kTimeNotice};
    QTest::newRow("back 1 s undone") << afternoon << qint64(-1000) << QStringList{kTimeNotice};
    QTest::newRow("forward an hour") << afternoon << kHour << QStringList{kTimeNotice};
    QTest::newRow("a day on, same time") << afternoon << kDay << QStringList{kDateNotice};
    QTest::newRow("a week back, same time") << afternoon << -7 * kDay << QStringList{kDateNotice};
    QTest::newRow("a day and an hour back, date last")
        << afternoon << -(kDay + kHour) << QStringList{kTimeNotice, kDateNotice};
    // After the 1.1 s of ticking in jumps, 23:59:30 becomes 23:59:31.1, and a 60 s jump lands at
    // 00:00:31.1 the next day, so both time and date differ.
    QTest::newRow("past midnight by a minute")
        << QDateTime(QDate(2026, 12, 12), QTime(23, 59, 30)) << qint64(60000)
        << QStringList{kTimeNotice, kDateNotice};
}

void TestClockGuard::jumps() {
    QFETCH(QDateTime, start);
    QFETCH(qint64, jump);
    QFETCH(QStringList, notices);
    Rig rig(start);
    rig.run(1000);
    QVERIFY(rig.guard.hasBaseline());

    rig.clock.advance(100);
    // The wall time after a normal 100 ms step is what a restore must set back.
    const qint64 shouldBe = rig.clock.wall;
    rig.clock.jump(jump);
    rig.tick();

    QCOMPARE(rig.notices, notices);
    // One beep goes with each notice.
    QCOMPARE(rig.beeper.beeps, int(notices.size()));
    if (notices.isEmpty()) {
        QVERIFY(rig.clock.setCalls.isEmpty());
    } else {
        // Even when two notices are shown, the clock is set only once.
        QCOMPARE(rig.clock.setCalls, QList<qint64>{shouldBe});  // one set, where it should be
    }
    // Once restored, the clock runs on without further notices.
    rig.run(5000);
    QCOMPARE(rig.notices.size(), notices.size());
    QCOMPARE(rig.clock.setCalls.size(), notices.isEmpty() ? 0 : 1);
}

void TestClockGuard::noTampering_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("event");
    // Europe/Berlin: summer time begins 29 March 2026 at 02:00 and ends 25 October at 03:00.
    QTest::newRow("summer time begins") << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 50)) << "run";
    QTest::newRow("summer time ends") << QDateTime(QDate(2026, 10, 25), QTime(2, 59, 50)) << "run";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 12), QTime(23, 59, 50)) << "run";
    QTest::newRow("late tick at midnight")
        << QDateTime(QDate(2026, 12, 12), QTime(23, 59, 58)) << "late";
    QTest::newRow("resume after a night's suspend")
        << QDateTime(QDate(2026, 12, 12), QTime(22, 0)) << "suspend";
}

void TestClockGuard::noTampering() {
    QFETCH(QDateTime, start);
    QFETCH(QString, event);
    Rig rig(start);
    rig.run(500);
    // A 2 s step in one tick crosses midnight but stays under the 10 s threshold, so it must not
    // be called a date change.
    if (event == QLatin1String("late")) {
        rig.clock.advance(2000);  // 23:59:58.5 to 00:00:00.5 in one tick
        rig.tick();
    } else if (event == QLatin1String("suspend")) {
        rig.clock.suspend(10 * kHour);
        rig.tick();
    }
    // Twenty more seconds of ticks make sure nothing is reported late.
    rig.run(20000);
    QCOMPARE(rig.notices, QStringList());
    QCOMPARE(rig.beeper.beeps, 0);
    QVERIFY(rig.clock.setCalls.isEmpty());
}

// Each kind of change has its own notice text for a failed restore.
void TestClockGuard::refusedRestoreIsToldAndNotRepeated_data() {
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("time") << qint64(60000)
                          << QStringList{QString::fromUtf8(
                                 "       ВНИМАНИЕ!  ТЕБЕ ЗАПРЕЩЕНО МЕНЯТЬ СИСТЕМНОЕ ВРЕМЯ!     "
                                 "Восстановить время не удалось.")};
    QTest::newRow("date") << -kDay
                          << QStringList{QString::fromUtf8(
                                 "       ВНИМАНИЕ!  ТЕБЕ ЗАПРЕЩЕНО МЕНЯТЬ СИСТЕМНУЮ ДАТУ!       "
                                 "Восстановить дату не удалось.")};
}

void TestClockGuard::refusedRestoreIsToldAndNotRepeated() {
    QFETCH(qint64, jump);
    QFETCH(QStringList, notices);
    Rig rig(QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
    // Every set fails, so the clock stays off after the jump; over the next 10 s the guard tries
    // once, beeps once and tells once.
    rig.clock.refuseSet = true;
    rig.run(1000);
    rig.clock.jump(jump);
    rig.run(10000);
    QCOMPARE(rig.notices, notices);
    QCOMPARE(rig.beeper.beeps, 1);
    QCOMPARE(rig.clock.setCalls.size(), 1);
}

void TestClockGuard::dialogAndLockOff() {
    Rig rig(QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
    // Lock off: nothing is looked at, not even the first baseline.
    rig.run(1000, kOff);
    rig.clock.jump(kHour);
    rig.run(1000, kOff);
    // Two seconds of ticks with the lock off, one jump in between, and still no baseline.
    QVERIFY(!rig.guard.hasBaseline());

    // With the dialog open, changes become the new baseline.
    rig.run(1000, kOn, true);
    rig.clock.jump(-kDay);
    // With the dialog flag set, the day jump is taken in, so the 3 s of lock-on ticks that follow
    // find nothing to undo.
    rig.run(1000, kOff, true);
    rig.run(3000);
    QCOMPARE(rig.notices, QStringList());
    QVERIFY(rig.clock.setCalls.isEmpty());

    // The first tick with the lock on only records; the next jump is undone.
    rig.clock.jump(kHour);
    rig.run(200);
    // Two ticks are enough for the hour jump to be undone with one time notice.
    QCOMPARE(rig.notices, QStringList{kTimeNotice});
}

QTEST_GUILESS_MAIN(TestClockGuard)
#include "tst_clockguard.moc"
