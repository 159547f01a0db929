/*
 * Checks the shutdown and restart sequence against a fake power backend and beeper: normal
 * requests are retried, and after three refusals a forced power-off is requested with one beep.
 */
#include "support/fakeplatform.h"
#include "system/systemcontrol.h"

#include <QTest>

using namespace morvaline;
using namespace morvaline::test;

class TestSystemControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void powerRequests_data();
    void powerRequests();
};

// The calls column lists the power requests in the order made; beeps is 1 only when the forced
// request was needed.
void TestSystemControl::powerRequests_data() {
    QTest::addColumn<bool>("restart");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("beeps");
    QTest::newRow("shutdown accepted at once") << false << 0 << QStringList{"shutdown"} << 0;
    QTest::newRow("shutdown accepted the third time")
        << false << 2 << QStringList{"shutdown", "shutdown", "shutdown"} << 0;
    QTest::newRow("shutdown refused every time")
        << false << 99 << QStringList{"shutdown", "shutdown", "shutdown", "forced"} << 1;
    QTest::newRow("restart accepted at once") << true << 0 << QStringList{"restart"} << 0;
    // A refused restart ends in a forced power-off, not a forced restart.
    QTest::newRow("restart refused: forced power-off, not a restart")
        << true << 99 << QStringList{"restart", "restart", "restart", "forced"} << 1;
}

void TestSystemControl::powerRequests() {
    QFETCH(bool, restart);
    QFETCH(int, refusals);
    QFETCH(QStringList, calls);
    QFETCH(int, beeps);
    FakePower power;
    FakeBeeper beeper;
    power.refusals = refusals;
    QStringList order;
    const auto unload = [&] { order << QStringLiteral("unload"); };
    const auto events = [&] { order << QStringLiteral("events"); };
    if (restart)
        sys::RestartComputer(power, beeper, unload, events);
    else
        sys::ShutDownComputer(power, beeper, unload, events);
    QCOMPARE(power.calls, calls);
    QCOMPARE(beeper.beeps, beeps);
    // The windows go first; pending events run after each refusal.
    QCOMPARE(order.value(0), QStringLiteral("unload"));
    // Events run once per refusal, up to three, plus once more before the forced request: with 99
    // refusals that is 3 + 1 = 4, and with 2 refusals it is 2.
    QCOMPARE(order.count(QStringLiteral("events")), std::min(refusals, 3) + (beeps > 0 ? 1 : 0));
}

QTEST_GUILESS_MAIN(TestSystemControl)
#include "tst_systemcontrol.moc"
