// The play account and the day's refill as the windows get them, from either owner of the
// rules: in this process on the user's file, or the guard service on its own.
#include "support/guardfixture.h"

#include <QTest>

using namespace morvaline;
using namespace morvaline::test;

class TestPlayRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDay_data();
    void newDay();
    void newDayWithoutSaving();
    void periodCounted_data();
    void periodCounted();
    void playThroughMidnight();
    void newDayAfterSleepOrClockSet_data();
    void newDayAfterSleepOrClockSet();
};

void TestPlayRules::newDay_data() {
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<int>("daysOn");
    QTest::addColumn<QString>("remainingAfter");
    QTest::addColumn<QString>("lastDateAfter");
    // clang-format off
    QTest::newRow("same day, some left") << "61" << 0 << "61" << "12.12.26";
    QTest::newRow("same day, nothing left") << "0" << 0 << "0" << "12.12.26";
    QTest::newRow("next day") << "0" << 1 << "4500" << "13.12.26";
    QTest::newRow("a week on, time left over") << "17" << 7 << "4500" << "19.12.26";
    // clang-format on
}

void TestPlayRules::newDay() {
    QFETCH(QString, remaining);
    QFETCH(int, daysOn);
    QFETCH(QString, remainingAfter);
    QFETCH(QString, lastDateAfter);
    GuardFixture fx(remaining);
    fx.fake.clock.setLocal(QDateTime(QDate(2026, 12, 12).addDays(daysOn), QTime(16, 0)));
    fx.passMidnight();
    const AccessResult access = fx.ctx->rules->access();
    QCOMPARE(access.Allowed, remainingAfter != QLatin1String("0"));
    // The day's refill reaches the file at once: a power cut then keeps it.
    QCOMPARE(fx.fileSlot(RemainingToday), remainingAfter);
    QCOMPARE(fx.fileSlot(LastDate), lastDateAfter);
}

void TestPlayRules::newDayWithoutSaving() {
    GuardFixture fx(QStringLiteral("0"));
    fx.blockTheFile();
    fx.fake.clock.setLocal(QDateTime(QDate(2026, 12, 13), QTime(16, 0)));
    fx.passMidnight();
    // The save fails, the day's time is given all the same and kept in memory.
    QVERIFY(fx.ctx->rules->access().Allowed);
    QCOMPARE(fx.table()[RemainingToday], QStringLiteral("4500"));
    QCOMPARE(fx.table()[LastDate], QStringLiteral("13.12.26"));
    QVERIFY(fx.ctx->rules->startPlay());
    fx.freeTheFile();
    fx.fake.clock.advance(10'500);
    fx.ctx->rules->pausePlay();
    QCOMPARE(fx.fileSlot(RemainingToday), QStringLiteral("4490"));
    QCOMPARE(fx.fileSlot(LastDate), QStringLiteral("13.12.26"));
}

void TestPlayRules::periodCounted_data() {
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QList<int>>("periodsMs");
    QTest::addColumn<QString>("remainingAfter");
    QTest::newRow("one period") << "600" << QList<int>{90'000} << "510";
    QTest::newRow("short periods add up") << "600" << QList<int>{400, 400, 400} << "599";
    QTest::newRow("a second cut off is owed") << "600" << QList<int>{1900, 1900} << "597";
}

void TestPlayRules::periodCounted() {
    QFETCH(QString, remaining);
    QFETCH(QList<int>, periodsMs);
    QFETCH(QString, remainingAfter);
    GuardFixture fx(remaining);
    guard::GuardRules& rules = *fx.ctx->rules;
    for (int ms : periodsMs) {
        QVERIFY(rules.startPlay());
        QVERIFY(rules.playing());
        fx.fake.clock.advance(ms);
        rules.pausePlay();
        QVERIFY(!rules.playing());
        fx.fake.clock.advance(30'000);  // a pause counts nothing
    }
    QCOMPARE(fx.fileSlot(RemainingToday), remainingAfter);
    QCOMPARE(rules.access().RemainingText, FormatRemaining(remainingAfter.toLongLong()));
}

void TestPlayRules::playThroughMidnight() {
    GuardFixture fx(QStringLiteral("1200"), QTime(23, 50));
    fx.setSlot(AllowedFrom, QStringLiteral("00.00"));
    fx.setSlot(AllowedTo, QStringLiteral("23.59"));
    guard::GuardRules& rules = *fx.ctx->rules;
    QVERIFY(rules.startPlay());
    fx.fake.clock.advance(15 * 60 * 1000);  // 00:05
    fx.passMidnight();
    // The period is counted on the day it began on; the check after it opens the new day's
    // account, whole (a midnight during play neither refills the old one nor dates it).
    rules.pausePlay();
    QVERIFY(rules.access().Allowed);
    QCOMPARE(fx.fileSlot(RemainingToday), QStringLiteral("4500"));
    QCOMPARE(fx.fileSlot(LastDate), QStringLiteral("13.12.26"));
}

void TestPlayRules::newDayAfterSleepOrClockSet_data() {
    QTest::addColumn<bool>("asleep");
    QTest::newRow("asleep over midnight") << true;
    QTest::newRow("the clock set a day on, lock off") << false;
}

void TestPlayRules::newDayAfterSleepOrClockSet() {
    QFETCH(bool, asleep);
    // Nothing left today; the next day's account is whole.
    GuardFixture fx(QStringLiteral("0"));
    fx.setSlot(ClockLock, QStringLiteral("NEIN"));
    QVERIFY(!fx.ctx->rules->access().Allowed);
    const qint64 day = 24 * 60 * 60 * 1000;
    if (asleep)
        fx.sleep(day);
    else
        fx.setClock(day);
    // What the window shows at once, before any start is pressed; the refill is in the file
    // as after a midnight (a power cut then keeps it).
    const AccessResult access = fx.ctx->rules->access();
    QVERIFY(access.Allowed);
    QCOMPARE(access.RemainingText, FormatRemaining(4500));
    QCOMPARE(fx.fileSlot(RemainingToday), QStringLiteral("4500"));
    QCOMPARE(fx.fileSlot(LastDate), QStringLiteral("13.12.26"));
}

QTEST_MAIN(TestPlayRules)
#include "tst_playrules.moc"
