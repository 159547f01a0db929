// The deadline watch: the second line that powers off when the service's own thread is kept
// busy past a deadline, and stays quiet otherwise.
#include "service/deadlinewatch.h"
#include "system/linuxclock.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace morvaline;

class TestDeadlineWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void powerOffOnlyWhenTheServiceDoesNotAct_data();
    void powerOffOnlyWhenTheServiceDoesNotAct();
    void refusedPowerOffIsAskedAgain();
};

namespace {
constexpr int kDueInMs = 100;
// Well past the grace, for a busy machine: the watch's thread may be scheduled late.
constexpr int kWatchForMs = 3000;
}  // namespace

void TestDeadlineWatch::powerOffOnlyWhenTheServiceDoesNotAct_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("poweredOff");
    // Where the deadline that ends in a power-off is, after the nearest one (-1: none is).
    QTest::addColumn<int>("powerOffAfter");
    QTest::newRow("busy past the deadline") << "busy" << true << 0;
    QTest::newRow("acts on the deadline's signal") << "acts" << false << 0;
    QTest::newRow("moved the deadline later") << "moved" << false << 0;
    QTest::newRow("nothing due any more") << "cleared" << false << 0;
    QTest::newRow("ended the computer itself") << "stood down" << false << 0;
    // A session to lock or end, play to pause: the service's thread acts, however late.
    QTest::newRow("busy past a deadline of no power-off") << "busy" << false << -1;
    QTest::newRow("busy past it, a power-off due later") << "busy" << true << 400;
}

void TestDeadlineWatch::powerOffOnlyWhenTheServiceDoesNotAct() {
    QFETCH(QString, service);
    QFETCH(bool, poweredOff);
    QFETCH(int, powerOffAfter);
    sys::LinuxClock clock;
    std::atomic<int> powerOffs{0};
    std::atomic<qint64> poweredAt{0};
    service::DeadlineWatch watch(clock, [&] {
        poweredAt = clock.monotonicMs();
        ++powerOffs;
        return true;
    });
    connect(&watch, &service::DeadlineWatch::due, this, [&] {
        if (service == QLatin1String("acts"))
            watch.standDown();
    });
    const qint64 nearest = clock.monotonicMs() + kDueInMs;
    const qint64 due = nearest + std::max(0, powerOffAfter);
    watch.setDue(nearest, powerOffAfter < 0 ? std::nullopt : std::optional<qint64>(due));
    if (service == QLatin1String("moved"))
        watch.setDue(due + 60 * 1000);
    else if (service == QLatin1String("cleared"))
        watch.setDue(std::nullopt);
    else if (service == QLatin1String("stood down"))
        watch.standDown();

    QElapsedTimer waited;
    waited.start();
    if (service == QLatin1String("busy")) {
        // This thread does not look at its events: the watch alone can act.
        const qint64 watchFor = poweredOff ? kWatchForMs : kDueInMs + 2000;
        while (powerOffs == 0 && waited.elapsed() < watchFor)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
        while (waited.elapsed() < kDueInMs + service::DeadlineWatch::kGraceMs + 500)
            QTest::qWait(20);
    }
    QCOMPARE(powerOffs > 0, poweredOff);
    if (poweredOff) {
        // Not before the deadline and its grace; and not long after.
        QVERIFY(poweredAt >= due + service::DeadlineWatch::kGraceMs);
        QVERIFY2(poweredAt - due < 1000, qPrintable(QString::number(poweredAt - due)));
    }
}

void TestDeadlineWatch::refusedPowerOffIsAskedAgain() {
    sys::LinuxClock clock;
    std::atomic<int> asks{0};
    service::DeadlineWatch watch(clock, [&] {
        ++asks;
        return false;
    });
    watch.setDue(clock.monotonicMs());
    QElapsedTimer waited;
    waited.start();
    const qint64 limit = service::DeadlineWatch::kRetryMs * 3;
    while (asks < 2 && waited.elapsed() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCOMPARE(asks.load(), 2);
    QVERIFY(waited.elapsed() >= service::DeadlineWatch::kRetryMs);
}

QTEST_GUILESS_MAIN(TestDeadlineWatch)
#include "tst_deadlinewatch.moc"
