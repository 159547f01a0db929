#include "settings/settingsstore.h"
#include "timerules/playaccount.h"

#include <QTest>

using namespace morvaline;

class TestPlayAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counting_data();
    void counting();
    void pausesGiveNoTimeAway();
    void endAndTimeLeft();
    void shownSeconds_data();
    void shownSeconds();
    void saveCadence();
};

void TestPlayAccount::counting_data() {
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<qint64>("playedMs");
    QTest::addColumn<qint64>("left");
    QTest::newRow("nothing played yet") << "600" << qint64(0) << qint64(600);
    QTest::newRow("a second not finished") << "600" << qint64(999) << qint64(600);
    QTest::newRow("a second finished") << "600" << qint64(1000) << qint64(599);
    QTest::newRow("exactly used up") << "3" << qint64(3000) << qint64(0);
    QTest::newRow("a late look goes below zero") << "3" << qint64(4000) << qint64(-1);
    QTest::newRow("not a number counts as none left") << "12a" << qint64(2000) << qint64(-2);
    QTest::newRow("a whole day") << "86400" << qint64(86400) * 1000 << qint64(0);
}

void TestPlayAccount::counting() {
    QFETCH(QString, remaining);
    QFETCH(qint64, playedMs);
    QFETCH(qint64, left);
    SettingsStore store;
    SettingsTable& table = store.table;
    table[RemainingToday] = remaining;
    PlayAccount account(store);
    const qint64 t0 = 5'000'000;
    account.start(t0);
    QVERIFY(account.playing());
    QCOMPARE(account.count(t0 + playedMs), left);
    // What is counted is what the file gets.
    QCOMPARE(table[RemainingToday], QString::number(left));
    QCOMPARE(account.pause(t0 + playedMs), left);
    QVERIFY(!account.playing());
    // Paused, the clock moves on and nothing is counted.
    QCOMPARE(account.count(t0 + playedMs + 3'600'000), left);
    QCOMPARE(table[RemainingToday], QString::number(left));
}

void TestPlayAccount::pausesGiveNoTimeAway() {
    SettingsStore store;
    SettingsTable& table = store.table;
    table[RemainingToday] = QStringLiteral("600");
    PlayAccount account(store);
    qint64 now = 1000;
    // Ten periods of 1.9 s each, paused just before the second ends: 19 s of play.
    for (int period = 0; period < 10; ++period) {
        account.start(now);
        now += 1900;
        account.pause(now);
        now += 60'000;  // the pause itself counts nothing
    }
    QCOMPARE(table[RemainingToday], QStringLiteral("581"));
}

void TestPlayAccount::endAndTimeLeft() {
    SettingsStore store;
    SettingsTable& table = store.table;
    table[RemainingToday] = QStringLiteral("10");
    PlayAccount account(store);
    QCOMPARE(account.endMs(), std::nullopt);
    QCOMPARE(account.leftMs(0), qint64(10'000));
    account.start(100'000);
    QCOMPARE(account.endMs(), std::optional<qint64>(110'000));
    QCOMPARE(account.leftMs(102'500), qint64(7'500));
    account.pause(102'500);
    // The half second played is owed: the time left says so, and the next period ends sooner.
    QCOMPARE(table[RemainingToday], QStringLiteral("8"));
    QCOMPARE(account.leftMs(200'000), qint64(7'500));
    account.start(300'000);
    QCOMPARE(account.endMs(), std::optional<qint64>(307'500));
    QCOMPARE(account.count(307'499), qint64(1));
    QCOMPARE(account.count(307'500), qint64(0));
}

void TestPlayAccount::shownSeconds_data() {
    QTest::addColumn<qint64>("leftMs");
    QTest::addColumn<qint64>("shown");
    QTest::newRow("whole") << qint64(5000) << qint64(5);
    QTest::newRow("a second begun") << qint64(4001) << qint64(5);
    QTest::newRow("the last millisecond") << qint64(1) << qint64(1);
    QTest::newRow("up") << qint64(0) << qint64(0);
    QTest::newRow("late, under a second") << qint64(-999) << qint64(0);
    QTest::newRow("late a second") << qint64(-1000) << qint64(-1);
}

void TestPlayAccount::shownSeconds() {
    QFETCH(qint64, leftMs);
    QFETCH(qint64, shown);
    QCOMPARE(ShownSeconds(leftMs), shown);
    // A window showing it agrees with the account's own count at the same moment.
    SettingsStore store;
    SettingsTable& table = store.table;
    table[RemainingToday] = QStringLiteral("5");
    PlayAccount account(store);
    account.start(0);
    QCOMPARE(account.count(5000 - leftMs), shown);
}

void TestPlayAccount::saveCadence() {
    SettingsStore store;
    SettingsTable& table = store.table;
    table[RemainingToday] = QStringLiteral("1000");
    PlayAccount account(store);
    // The first look ever finds it due, then each minute of play after the last.
    QVERIFY(account.saveDue(0));
    QVERIFY(!account.saveDue(5000));
    account.start(10'000);
    QCOMPARE(account.msToSave(40'000), 30'000);
    QVERIFY(!account.saveDue(69'999));
    QVERIFY(account.saveDue(70'000));
    // A pause neither counts nor starts the minute afresh.
    account.pause(80'000);
    QCOMPARE(account.msToSave(500'000), 50'000);
    account.start(500'000);
    QVERIFY(!account.saveDue(549'999));
    QVERIFY(account.saveDue(550'000));
    QCOMPARE(account.playedMs(550'000), 120'000);
}

QTEST_GUILESS_MAIN(TestPlayAccount)
#include "tst_playaccount.moc"
