/*
 * Checks that a GuardState survives conversion to a QVariantMap and back. roundTrip compares
 * fromMap(toMap(s)) with s for three states built from Full(). brokenValuesKeepTheirDefaults
 * starts from Full's map and replaces one key with a value of the wrong type or shape. It then
 * expects the same state with only that field reset to the default the test names.
 */
#include "protocol/guardstate.h"

#include <QTest>

using namespace morvaline;
using protocol::GuardState;

// Registering GuardState as a metatype lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(GuardState)

namespace {

// Most fields are set away from a freshly constructed GuardState, so a field that toMap drops or
// fromMap misreads shows up in QCOMPARE; free and settingsOpen are left for the free row to set.
GuardState Full() {
    GuardState s;
    s.guarded = true;
    s.playing = true;
    s.deadlineRuns = true;
    s.offMs = 150'500;
    s.offSeconds = 150;
    s.remaining = 4321;
    s.remainingMs = 4320'250;
    s.allowed = true;
    s.remainingText = QStringLiteral(" 1h  12m  1s");
    s.from = QStringLiteral("15.30");
    s.to = QStringLiteral("18.00");
    s.duration = QStringLiteral("01.15");
    s.accountDay = QDate(2026, 12, 14);
    s.clockLock = true;
    s.askedMinutes = 30;
    s.answers = 2;
    s.answerYes = true;
    s.answerMinutes = 15;
    s.endAction = EndAction::Lock;
    s.sessionEnding = true;
    s.endsInMs = 90'000;
    // Day 0 carries one interval and day 5 two, so interval lists of different lengths are both
    // carried; 9 * 3600 is 32400 seconds and 12 * 3600 is 43200.
    s.week.days[0] = DayRule{3600, {PlayInterval{9 * 3600, 12 * 3600}}};
    s.week.days[5] = DayRule{9000, {PlayInterval{9 * 3600, 12 * 3600}, {15 * 3600, 20 * 3600}}};
    s.week.days[6] = DayRule{0, {}};
    return s;
}

}  // namespace

// The state as the service sends it and a window reads it: every field arrives as it left.
class TestGuardState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void brokenValuesKeepTheirDefaults_data();
    void brokenValuesKeepTheirDefaults();
};

// noWeek checks that an empty week and a null QDate come back empty; free turns on the two flags
// Full leaves off and puts remaining below zero.
void TestGuardState::roundTrip_data() {
    QTest::addColumn<GuardState>("state");
    GuardState noWeek = Full();
    noWeek.week = {};
    noWeek.accountDay = {};
    GuardState free = Full();
    free.free = true;
    free.settingsOpen = true;
    free.playing = false;
    free.remaining = -5;  // a late look at time up
    QTest::newRow("every field, a week") << Full();
    QTest::newRow("no week, no day") << noWeek;
    QTest::newRow("free, settings open, below zero") << free;
}

void TestGuardState::roundTrip() {
    QFETCH(GuardState, state);
    // QCOMPARE uses GuardState's equality, so the round trip is only as strict as that comparison.
    QCOMPARE(GuardState::fromMap(state.toMap()), state);
}

void TestGuardState::brokenValuesKeepTheirDefaults_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // clang-format off
    QTest::newRow("a day as text")          << "accountDay" << QVariant(QStringLiteral("2026-12-14"));
    // Three entries for a week, seven entries of 90000 (more seconds than a day's 86400), and
    // eight entries of -1 are each expected to be refused as a whole.
    QTest::newRow("a week cut short")       << "week"       << QVariant::fromValue(QList<int>{3600, 1, 100});
    QTest::newRow("a week past a day")      << "week"       << QVariant::fromValue(QList<int>(7, 90000));
    QTest::newRow("a week of too many")     << "week"       << QVariant::fromValue(QList<int>(8, -1));
    QTest::newRow("an end of no kind")      << "endAction"  << QVariant(7);
    QTest::newRow("an end as text")         << "endAction"  << QVariant(QStringLiteral("lock"));
    // clang-format on
}

// A value of another form gives the field's default, never a guess.
void TestGuardState::brokenValuesKeepTheirDefaults() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QVariantMap map = Full().toMap();
    map.insert(key, value);
    const GuardState read = GuardState::fromMap(map);
    GuardState expected = Full();
    // Each branch resets only the field whose key was replaced; PowerOff differs from Full's Lock,
    // so a kept value would fail the comparison.
    if (key == u"accountDay")
        expected.accountDay = {};
    else if (key == u"endAction")
        expected.endAction = EndAction::PowerOff;
    else
        expected.week = {};
    QCOMPARE(read, expected);
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestGuardState)
#include "tst_guardstate.moc"
