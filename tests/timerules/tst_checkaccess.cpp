/*
 * Tests LookAtDay, which decides from a SettingsStore's table and a FakeClock whether play is
 * allowed now, refills the day's remaining seconds when the stored day is not today, and formats
 * the time left. It also tests NormalizeDayText and ReadSeconds, which read the date and seconds
 * slots. Before every test, init makes a fresh settings file in a new temporary directory. Each
 * test then writes table slots directly and calls LookAtDay with an empty week, so the settings'
 * own day rule applies. LookAtDay changes only the in-memory table and leaves the file on disk as
 * it was.
 */
#include "settings/settingsstore.h"
#include "support/fakeclock.h"
#include "support/files.h"
#include "timerules/checkaccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline;
using morvaline::test::FakeClock;
using morvaline::test::ReadAll;
using morvaline::test::WriteAll;

namespace {}  // namespace

class TestCheckAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each one gets its own directory and a store that is
    // reset by assignment and then loaded from a newly ensured file; either QVERIFY ends the test
    // at once if its step fails.
    void init();
    void interval_data();
    void interval();
    void dailyRefill_data();
    void dailyRefill();
    void remainingText_data();
    void remainingText();
    void malformedSlotsUseDefaults_data();
    void malformedSlotsUseDefaults();
    void dateSeparator();
    void readingSlots_data();
    void readingSlots();

private:
    // Held by pointer so init can replace it; the replaced QTemporaryDir is destroyed, and by
    // default that removes its directory.
    std::unique_ptr<QTemporaryDir> dir_;
    SettingsStore store_;
};

void TestCheckAccess::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    store_ = SettingsStore();
    QVERIFY(store_.EnsureSettingsFile(dir_->path()));
    QVERIFY(store_.LoadSettings());
}

// Both ends are exclusive: exactly 15:30:00 and 18:00:00 are refused, one second inside is
// allowed. Remaining must be positive: 0 and -1 refuse, 1 allows.
void TestCheckAccess::interval_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("allowed");
    // clang-format off
    QTest::newRow("at the start") << "15.30" << "18.00" << "100" << QTime(15, 30, 0) << false;
    QTest::newRow("a second after the start") << "15.30" << "18.00" << "100" << QTime(15, 30, 1) << true;
    QTest::newRow("a second before the end") << "15.30" << "18.00" << "100" << QTime(17, 59, 59) << true;
    QTest::newRow("at the end") << "15.30" << "18.00" << "100" << QTime(18, 0, 0) << false;
    QTest::newRow("before") << "15.30" << "18.00" << "100" << QTime(9, 0) << false;
    QTest::newRow("no time left") << "15.30" << "18.00" << "0" << QTime(16, 0) << false;
    QTest::newRow("time overdrawn") << "15.30" << "18.00" << "-1" << QTime(16, 0) << false;
    QTest::newRow("one second left") << "15.30" << "18.00" << "1" << QTime(16, 0) << true;
    // Equal ends make an empty interval, and reversed ends never wrap past midnight: 19:00 lies
    // after 18.00 yet is still refused.
    QTest::newRow("equal ends") << "16.00" << "16.00" << "100" << QTime(16, 0) << false;
    QTest::newRow("reversed ends") << "18.00" << "15.30" << "100" << QTime(16, 0) << false;
    QTest::newRow("reversed ends, late") << "18.00" << "15.30" << "100" << QTime(19, 0) << false;
    // clang-format on
}

void TestCheckAccess::interval() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, remaining);
    QFETCH(QTime, now);
    QFETCH(bool, allowed);
    // The clock's date matches the LastDate written below, so no refill happens and only the
    // interval and the remaining count decide.
    FakeClock clock(QDateTime(QDate(2026, 12, 12), now));
    store_.table[AllowedFrom] = from;
    store_.table[AllowedTo] = to;
    store_.table[LastDate] = QStringLiteral("12.12.26");
    store_.table[RemainingToday] = remaining;
    QCOMPARE(LookAtDay(store_, {}, clock).Allowed, allowed);
    // Checking the interval never counts time down or rewrites the slot.
    QCOMPARE(store_.table[RemainingToday], remaining);
}

// When the stored day differs from today in either direction, including a later day, the day opens
// with 7200 s (two hours, from these settings) whatever was left. A day written with another
// separator is the same day.
void TestCheckAccess::dailyRefill_data() {
    QTest::addColumn<QString>("lastDate");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("remainingAfter");
    QTest::addColumn<bool>("allowed");
    // clang-format off
    QTest::newRow("new file") << "01.01.99" << "0" << "7200" << true;
    QTest::newRow("same day, nothing left") << "12.12.26" << "0" << "0" << false;
    QTest::newRow("same day, some left") << "12.12.26" << "61" << "61" << true;
    QTest::newRow("same day written loosely") << "12-12-26" << "61" << "61" << true;
    QTest::newRow("date moved back a day") << "13.12.26" << "0" << "7200" << true;
    QTest::newRow("yesterday") << "11.12.26" << "5" << "7200" << true;
    QTest::newRow("a year ago") << "12.12.25" << "5" << "7200" << true;
    // clang-format on
}

void TestCheckAccess::dailyRefill() {
    QFETCH(QString, lastDate);
    QFETCH(QString, remaining);
    QFETCH(QString, remainingAfter);
    QFETCH(bool, allowed);
    FakeClock clock;  // 12 December 2026, 16:00
    store_.table[LastDate] = lastDate;
    store_.table[RemainingToday] = remaining;
    const QByteArray fileBefore = ReadAll(store_.SettingsPath());

    const AccessResult result = LookAtDay(store_, {}, clock);
    QCOMPARE(result.Allowed, allowed);
    QCOMPARE(store_.table[RemainingToday], remainingAfter);
    // This works because no row refills to the value it started with: none of them starts at 7200.
    const bool refilled = remainingAfter != remaining;
    QCOMPARE(result.NewDay, refilled);
    // On a refill LastDate becomes today's text with '.'; otherwise it keeps its own spelling, so
    // "12-12-26" stays as it was written.
    QCOMPARE(store_.table[LastDate], refilled ? QStringLiteral("12.12.26") : lastDate);
    // The rule saves nothing: the table's owner does, when told of a new day.
    QCOMPARE(ReadAll(store_.SettingsPath()), fileBefore);

    // A second call the same day never refills.
    store_.table[RemainingToday] = QStringLiteral("0");
    // LastDate now holds today, so the zero written above is kept and play is refused.
    const AccessResult again = LookAtDay(store_, {}, clock);
    QVERIFY(!again.Allowed);
    QVERIFY(!again.NewDay);
    QCOMPARE(store_.table[RemainingToday], QStringLiteral("0"));
}

// Each field carries its own sign from truncating division and is led by a blank or a minus: 4500
// = 1·3600 + 15·60 + 0 gives " 1h  15m  0s", and -3661 gives "-1h -1m -1s". Hours do not wrap, so
// 86399 shows as 23h.
void TestCheckAccess::remainingText_data() {
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("4500") << "4500" << " 1h  15m  0s";
    QTest::newRow("59") << "59" << " 0h  0m  59s";
    QTest::newRow("0") << "0" << " 0h  0m  0s";
    QTest::newRow("-1") << "-1" << " 0h  0m -1s";
    QTest::newRow("-3661") << "-3661" << "-1h -1m -1s";
    QTest::newRow("86399") << "86399" << " 23h  59m  59s";
    // clang-format on
}

void TestCheckAccess::remainingText() {
    QFETCH(QString, remaining);
    QFETCH(QString, text);
    FakeClock clock;
    // Today's date keeps a refill from replacing the remaining text under test.
    store_.table[LastDate] = QStringLiteral("12.12.26");
    store_.table[RemainingToday] = remaining;
    QCOMPARE(LookAtDay(store_, {}, clock).RemainingText, text);
}

// A broken duration falls back to 7200 on a new day, a broken From to 07.00 and a broken To to
// 23.55. An unreadable LastDate counts as a new day. An unreadable or overlong RemainingToday
// refuses play and is left unchanged.
void TestCheckAccess::malformedSlotsUseDefaults_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("remainingAfter");
    // Today's date is stored unless LastDate itself is the broken slot.
    // clang-format off
    QTest::newRow("duration not a time, new day") << int(DailyDuration) << "xx.yy" << QTime(16, 0) << true << "7200";
    QTest::newRow("duration empty, new day") << int(DailyDuration) << "" << QTime(16, 0) << true << "7200";
    QTest::newRow("from broken: 07.00 used, before") << int(AllowedFrom) << "ab.cd" << QTime(6, 0) << false << "100";
    // "7" is not a five-character clock text, so 07.00 applies and 07:01 is inside.
    QTest::newRow("from broken: 07.00 used, after") << int(AllowedFrom) << "7" << QTime(7, 1) << true << "100";
    QTest::newRow("to broken: 23.55 used, before") << int(AllowedTo) << "" << QTime(23, 54) << true << "100";
    QTest::newRow("to broken: 23.55 used, after") << int(AllowedTo) << "99.99" << QTime(23, 56) << false << "100";
    QTest::newRow("last date not a date") << int(LastDate) << "gestern" << QTime(16, 0) << true << "7200";
    QTest::newRow("last date impossible") << int(LastDate) << "31.02.26" << QTime(16, 0) << true << "7200";
    QTest::newRow("remaining not a number") << int(RemainingToday) << "12a" << QTime(16, 0) << false << "12a";
    QTest::newRow("remaining too long") << int(RemainingToday) << "99999999999999999999" << QTime(16, 0) << false << "99999999999999999999";
    // clang-format on
}

void TestCheckAccess::malformedSlotsUseDefaults() {
    QFETCH(int, slot);
    QFETCH(QString, text);
    QFETCH(QTime, now);
    QFETCH(bool, allowed);
    QFETCH(QString, remainingAfter);
    FakeClock clock(QDateTime(QDate(2026, 12, 12), now));
    store_.table[LastDate] = QStringLiteral("12.12.26");
    store_.table[RemainingToday] = QStringLiteral("100");
    // Yesterday's date forces a refill, so a broken duration shows up as the 7200 default.
    if (slot == DailyDuration)
        store_.table[LastDate] = QStringLiteral("11.12.26");
    store_.table[slot] = text;
    const AccessResult result = LookAtDay(store_, {}, clock);
    QCOMPARE(result.Allowed, allowed);
    QCOMPARE(store_.table[RemainingToday], remainingAfter);
    // A text is formatted even when the remaining slot cannot be read.
    QVERIFY(result.RemainingText.endsWith(QLatin1Char('s')));
}

void TestCheckAccess::dateSeparator() {
    FakeClock clock;
    clock.separator = QStringLiteral("/");
    // The fresh file's LastDate is not today, so this call refills and writes the date with the
    // clock's '/' separator.
    QVERIFY(LookAtDay(store_, {}, clock).Allowed);
    QCOMPARE(store_.table[LastDate], QStringLiteral("12/12/26"));
    // A day written with another separator is the same day.
    store_.table[LastDate] = QStringLiteral("12.12.26");
    store_.table[RemainingToday] = QStringLiteral("5");
    LookAtDay(store_, {}, clock);
    // Remaining is still 5, so the '.' spelling was read as today and nothing was refilled.
    QCOMPARE(store_.table[RemainingToday], QStringLiteral("5"));
}

// NormalizeDayText takes day.month.two-digit-year with one- or two-digit parts and '.', '/' or '-'
// between them. It pads the parts to two digits and joins them with the given separator. It
// refuses four-digit years, leading blanks and impossible dates such as 29 February outside a leap
// year. ReadSeconds takes an optional minus followed by at most fifteen decimal digits. It refuses
// a plus sign, an exponent or a lone minus, and drops leading zeros.
void TestCheckAccess::readingSlots_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");      // empty: not a date
    QTest::addColumn<QString>("seconds");  // empty: not a number
    // clang-format off
    QTest::newRow("day text") << "01.01.99" << "01.01.99" << "";
    // "1.2.26" is padded to "01.02.26".
    QTest::newRow("single digits") << "1.2.26" << "01.02.26" << "";
    QTest::newRow("other separators") << "1/2-26" << "01.02.26" << "";
    QTest::newRow("29 February of a leap year") << "29.02.28" << "29.02.28" << "";
    QTest::newRow("29 February otherwise") << "29.02.27" << "" << "";
    QTest::newRow("four-digit year") << "01.01.1999" << "" << "";
    QTest::newRow("two separators") << "12..26" << "" << "";
    // Without separators the text is not a day, but it is a number.
    QTest::newRow("no separators") << "121226" << "" << "121226";
    QTest::newRow("blank before") << " 12.12.26" << "" << "";
    QTest::newRow("month 13") << "01.13.26" << "" << "";
    QTest::newRow("minus one") << "-1" << "" << "-1";
    QTest::newRow("leading zeros") << "007" << "" << "7";
    QTest::newRow("minus alone") << "-" << "" << "";
    QTest::newRow("plus sign") << "+5" << "" << "";
    QTest::newRow("exponent") << "1e3" << "" << "";
    QTest::newRow("fifteen digits") << "999999999999999" << "" << "999999999999999";
    // Sixteen digits are refused even though the value would fit in a qint64.
    QTest::newRow("sixteen digits") << "9999999999999999" << "" << "";
    // clang-format on
}

void TestCheckAccess::readingSlots() {
    QFETCH(QString, text);
    QFETCH(QString, day);
    QFETCH(QString, seconds);
    // value_or maps "no day" to an empty string, which is what the column's empty cell means.
    QCOMPARE(NormalizeDayText(text, QStringLiteral(".")).value_or(QString()), day);
    const auto read = ReadSeconds(text);
    QCOMPARE(read ? QString::number(*read) : QString(), seconds);
}

QTEST_GUILESS_MAIN(TestCheckAccess)
#include "tst_checkaccess.moc"
