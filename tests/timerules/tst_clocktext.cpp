/*
 * Tests ReadClockText, which reads a five-character hours.minutes text, CheckInterval, which
 * reports whether From is before To and whether the duration fits between them, and LeftText,
 * which formats seconds as h:mm:ss.
 */
#include "timerules/clocktext.h"

#include <QTest>

using namespace morvaline;

class TestClockText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reading_data();
    void reading();
    void checkInterval_data();
    void checkInterval();
    // The time left as the parent's tools show it: hours past a day, a day overdrawn.
    void leftText_data();
    void leftText();
};

// The text must be exactly five characters, with hour 00–23 and minute 00–59; "01.15" is 3600 +
// 15·60 = 4500 s.
void TestClockText::reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");  // -1: not a clock text
    QTest::newRow("01.15") << "01.15" << 4500;
    QTest::newRow("02.00") << "02.00" << 7200;
    QTest::newRow("00.00") << "00.00" << 0;
    QTest::newRow("23.59") << "23.59" << 86340;
    QTest::newRow("third character not looked at") << "01:15" << 4500;
    QTest::newRow("hour 24") << "24.00" << -1;
    QTest::newRow("minute 60") << "10.60" << -1;
    QTest::newRow("too short") << "1.15" << -1;
    QTest::newRow("too long") << "01.150" << -1;
    QTest::newRow("letters") << "ab.cd" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestClockText::reading() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const auto value = ReadClockText(text);
    // -1 stands for no value.
    QCOMPARE(value ? value->totalSeconds() : -1, seconds);
}

// The duration fits when it is at most To minus From: 15.30–18.00 is 150 minutes, so 02.30 fits
// and 02.31 does not. With equal ends only 00.00 fits. Reversed ends never wrap, so even 10
// minutes does not fit.
void TestClockText::checkInterval_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("fromBeforeTo");
    QTest::addColumn<bool>("durationFits");
    // clang-format off
    QTest::newRow("fits") << "15.30" << "18.00" << "02.30" << true << true;
    QTest::newRow("one minute too long") << "15.30" << "18.00" << "02.31" << true << false;
    QTest::newRow("equal ends") << "18.00" << "18.00" << "00.00" << false << true;
    QTest::newRow("equal ends, some duration") << "18.00" << "18.00" << "01.00" << false << false;
    QTest::newRow("short interval fits") << "18.10" << "18.30" << "00.20" << true << true;
    QTest::newRow("short interval too long") << "18.10" << "18.30" << "00.21" << true << false;
    QTest::newRow("reversed") << "20.00" << "08.00" << "00.10" << false << false;
    // 00.00 to 23.59 is 1439 minutes, which exactly holds a 23.59 duration.
    QTest::newRow("whole day") << "00.00" << "23.59" << "23.59" << true << true;
    // clang-format on
}

void TestClockText::checkInterval() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, duration);
    QFETCH(bool, fromBeforeTo);
    QFETCH(bool, durationFits);
    const IntervalCheck check = CheckInterval(from, to, duration);
    QCOMPARE(check.FromBeforeTo, fromBeforeTo);
    QCOMPARE(check.DurationFits, durationFits);
}

// Hours are not capped at a day: 90061 = 25·3600 + 61 gives "25:01:01". A negative value gets one
// leading minus on its magnitude, so -61 gives "-0:01:01", unlike the per-field signs in
// LookAtDay's text.
void TestClockText::leftText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0:00:00";
    QTest::newRow("a day's play") << qint64(4500) << "1:15:00";
    QTest::newRow("seconds") << qint64(3599) << "0:59:59";
    QTest::newRow("past a day") << qint64(90061) << "25:01:01";
    QTest::newRow("overdrawn") << qint64(-61) << "-0:01:01";
}

void TestClockText::leftText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(LeftText(seconds), text);
}

QTEST_GUILESS_MAIN(TestClockText)
#include "tst_clocktext.moc"
