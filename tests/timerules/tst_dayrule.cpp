// The day's rule from the family's week: which rule a day has, when play may start in it, and
// what a new day opens with. The settings' own day is 15.30 to 18.00 for 01.15.
#include "settings/settingstable.h"
#include "settings/weekfile.h"
#include "support/fakeclock.h"
#include "timerules/checkaccess.h"

#include <QTest>

using namespace morvaline;
using morvaline::test::FakeClock;

namespace {

// Only Monday, Saturday and Sunday have tables; other days, such as Tuesday, fall back to the
// settings' own rule. Sunday has a zero duration and no intervals.
const QByteArray kWeek = R"(
[mon]
duration = "01.00"
intervals = ["06.30-07.30", "15.30-18.00"]
[sat]
duration = "02.30"
intervals = ["00.00-12.00", "15.00-23.59"]
[sun]
duration = "00.00"
)";

// Sundays of a clock change play across it.
const QByteArray kClockChangeWeek = R"(
[sun]
duration = "01.00"
intervals = ["01.00-01.59", "01.59-04.00"]
)";

// 14 December 2026 is a Monday; 29 March 2026 a Sunday on which Berlin's clocks go from 02.00
// to 03.00, and 25 October 2026 one on which they go back from 03.00 to 02.00.
const QDate kMonday(2026, 12, 14);
const QDate kTuesday(2026, 12, 15);
const QDate kSaturday(2026, 12, 19);
const QDate kSunday(2026, 12, 20);
const QDate kSpringSunday(2026, 3, 29);
const QDate kAutumnSunday(2026, 10, 25);

// Built from the defaults, with a 01.15 duration, so a day that falls back to these settings opens
// with 4500 s.
SettingsStore Settings(const QString& lastDate, const QString& remaining) {
    SettingsStore store = SettingsStore::WithDefaults();
    store.table[DailyDuration] = QStringLiteral("01.15");
    store.table[AllowedFrom] = QStringLiteral("15.30");
    store.table[AllowedTo] = QStringLiteral("18.00");
    store.table[LastDate] = lastDate;
    store.table[RemainingToday] = remaining;
    return store;
}

}  // namespace

class TestDayRule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void look_data();
    void look();
    void midnight();
};

// Week intervals keep the settings' exclusive ends: a start or end second is refused, and the
// second after a start or before an end is allowed. A new day opens with its weekday's duration,
// for example 3600 on Monday and 9000 on Saturday.
void TestDayRule::look_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("lastDate");  // the account's day
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("remainingAfter");
    QTest::addColumn<bool>("fromWeek");

    const auto at = [](const QDate& d, int h, int m, int s = 0) {
        return QDateTime(d, QTime(h, m, s));
    };
    // clang-format off
    QTest::newRow("weekday's own duration on a new day") << kWeek << at(kMonday, 16, 0) << "13.12.26" << "0" << true << "3600" << true;
    QTest::newRow("first interval, inside") << kWeek << at(kMonday, 7, 0) << "14.12.26" << "100" << true << "100" << true;
    QTest::newRow("first interval, at its start") << kWeek << at(kMonday, 6, 30) << "14.12.26" << "100" << false << "100" << true;
    QTest::newRow("first interval, a second in") << kWeek << at(kMonday, 6, 30, 1) << "14.12.26" << "100" << true << "100" << true;
    QTest::newRow("first interval, a second before its end") << kWeek << at(kMonday, 7, 29, 59) << "14.12.26" << "100" << true << "100" << true;
    QTest::newRow("first interval, at its end") << kWeek << at(kMonday, 7, 30) << "14.12.26" << "100" << false << "100" << true;
    QTest::newRow("between the intervals") << kWeek << at(kMonday, 12, 0) << "14.12.26" << "100" << false << "100" << true;
    QTest::newRow("second interval, at its start") << kWeek << at(kMonday, 15, 30) << "14.12.26" << "100" << false << "100" << true;
    QTest::newRow("second interval, inside") << kWeek << at(kMonday, 17, 59, 59) << "14.12.26" << "100" << true << "100" << true;
    QTest::newRow("inside, nothing left") << kWeek << at(kMonday, 16, 0) << "14.12.26" << "0" << false << "0" << true;
    // Tuesday has no table, so the new day opens with the settings' 4500 s, and FromWeek is false.
    QTest::newRow("a day without a table") << kWeek << at(kTuesday, 16, 0) << "14.12.26" << "5" << true << "4500" << false;
    // Tuesday's rule is the settings' 15.30–18.00, so 07:00 is refused even though Monday allows
    // it.
    QTest::newRow("a day without a table, its interval") << kWeek << at(kTuesday, 7, 0) << "15.12.26" << "100" << false << "100" << false;
    QTest::newRow("from midnight, a second in") << kWeek << at(kSaturday, 0, 0, 1) << "18.12.26" << "0" << true << "9000" << true;
    QTest::newRow("to 23.59, a second before") << kWeek << at(kSaturday, 23, 58, 59) << "19.12.26" << "9" << true << "9" << true;
    QTest::newRow("to 23.59, at it") << kWeek << at(kSaturday, 23, 59) << "19.12.26" << "9" << false << "9" << true;
    // A new Sunday opens with a zero duration whatever was left, and so refuses play.
    QTest::newRow("a day off") << kWeek << at(kSunday, 16, 0) << "19.12.26" << "900" << false << "0" << true;
    QTest::newRow("clocks forward, in the first interval") << kClockChangeWeek << at(kSpringSunday, 1, 59, 59) << "29.03.26" << "60" << true << "60" << true;
    // The second interval is still inside at 03:00:01, after the missing hour.
    QTest::newRow("clocks forward, after the gap") << kClockChangeWeek << at(kSpringSunday, 3, 0, 1) << "29.03.26" << "60" << true << "60" << true;
    QTest::newRow("clocks forward, at the second's end") << kClockChangeWeek << at(kSpringSunday, 4, 0) << "29.03.26" << "60" << false << "60" << true;
    // The day opens with Sunday's 3600, but 01:00 is the first interval's start, which is
    // excluded.
    QTest::newRow("clocks back, new day") << kClockChangeWeek << at(kAutumnSunday, 1, 0) << "24.10.26" << "60" << false << "3600" << true;
    // addSecs moves the moment an hour past 02:30, and it still lies inside 01.59–04.00.
    QTest::newRow("clocks back, the hour twice") << kClockChangeWeek << at(kAutumnSunday, 2, 30).addSecs(3600) << "25.10.26" << "60" << true << "60" << true;
    // clang-format on
}

void TestDayRule::look() {
    QFETCH(QByteArray, file);
    QFETCH(QDateTime, now);
    QFETCH(QString, lastDate);
    QFETCH(QString, remaining);
    QFETCH(bool, allowed);
    QFETCH(QString, remainingAfter);
    QFETCH(bool, fromWeek);
    // The test stops here if the week text could not be decoded.
    const WeekReading week = DecodeWeek(file);
    QVERIFY(week.week);
    SettingsStore settings = Settings(lastDate, remaining);
    FakeClock clock(now);
    const AccessResult result = LookAtDay(settings, *week.week, clock);
    QCOMPARE(result.Allowed, allowed);
    QCOMPARE(settings.table[RemainingToday], remainingAfter);
    QCOMPARE(result.FromWeek, fromWeek);
    // NewDay must be true exactly when the remaining count or the stored day changed.
    QCOMPARE(result.NewDay, remainingAfter != remaining || settings.table[LastDate] != lastDate);
    QCOMPARE(result.Today, RuleOfDay(settings.day(), *week.week, now.date()));
    // Without a week every day is the settings' own, whatever the weekday.
    SettingsStore plain = Settings(lastDate, remaining);
    // A separate store is used because the call above has already changed the first one.
    const AccessResult settingsDay = LookAtDay(plain, {}, clock);
    QCOMPARE(settingsDay.Today, SettingsDay(plain.day()));
    QVERIFY(!settingsDay.FromWeek);
}

void TestDayRule::midnight() {
    // Saturday's account runs into Sunday, a day off: the new day opens with nothing, and
    // Monday's with Monday's own hour, not the settings' 01.15.
    const WeekRules week = *DecodeWeek(kWeek).week;
    SettingsStore settings = Settings(QStringLiteral("19.12.26"), QStringLiteral("4000"));
    SettingsTable& table = settings.table;
    FakeClock clock(QDateTime(kSaturday, QTime(23, 58, 59)));
    QVERIFY(LookAtDay(settings, week, clock).Allowed);
    // 62 s on from 23:58:59 is 00:00:01 on Sunday.
    clock.advance(62 * 1000);
    AccessResult sunday = LookAtDay(settings, week, clock);
    QVERIFY(sunday.NewDay);
    QVERIFY(!sunday.Allowed);
    QCOMPARE(table[RemainingToday], QStringLiteral("0"));
    QCOMPARE(table[LastDate], QStringLiteral("20.12.26"));
    // A full day later it is 00:00:01 on Monday, which opens with Monday's 3600 s.
    clock.advance(qint64(24) * 3600 * 1000);
    AccessResult monday = LookAtDay(settings, week, clock);
    QVERIFY(monday.NewDay);
    QCOMPARE(table[RemainingToday], QStringLiteral("3600"));
    QCOMPARE(monday.RemainingText, QStringLiteral(" 1h  0m  0s"));
}

QTEST_GUILESS_MAIN(TestDayRule)
#include "tst_dayrule.moc"
