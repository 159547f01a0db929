/*
 * Checks the Linux clock reader: that its three clocks run and agree with Qt's wall time, and that
 * the date separator found in a locale's short date format falls back to a dot when the format has
 * none.
 */
#include "system/linuxclock.h"

#include <QTest>

using namespace morvaline::sys;

class TestLinuxClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clocksRun();
    void separator_data();
    void separator();
};

void TestLinuxClock::clocksRun() {
    LinuxClock clock;
    const qint64 wall = clock.wallMs();
    const qint64 boot = clock.bootMs();
    const qint64 mono = clock.monotonicMs();
    // A one-second tolerance allows for the time between the two reads.
    QVERIFY(qAbs(wall - QDateTime::currentMSecsSinceEpoch()) < 1000);
    QVERIFY(boot >= mono);  // the boot clock also counts suspend
    QTest::qSleep(30);
    // The check uses 25 ms after a 30 ms sleep, which leaves room for timer coarseness.
    QVERIFY(clock.bootMs() - boot >= 25);
    QVERIFY(clock.monotonicMs() - mono >= 25);
}

void TestLinuxClock::separator_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("separator");
    // clang-format off
    QTest::newRow("german") << "dd.MM.yy" << ".";
    QTest::newRow("us") << "M/d/yy" << "/";
    QTest::newRow("iso") << "yyyy-MM-dd" << "-";
    // Quoted literal text is skipped, so the dot after d counts, not anything inside 'Day'.
    QTest::newRow("quoted literal first") << "'Day' d.M.yy" << ".";
    QTest::newRow("none") << "ddMMyy" << ".";
    // clang-format on
}

void TestLinuxClock::separator() {
    QFETCH(QString, format);
    QFETCH(QString, separator);
    QCOMPARE(DateSeparatorOf(format), separator);
}

QTEST_GUILESS_MAIN(TestLinuxClock)
#include "tst_linuxclock.moc"
