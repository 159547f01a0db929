// The settings edit: the dialog's values checked, applied and stored, or nothing changed.
#include "settings/settingstable.h"
#include "timerules/settingsedit.h"

#include <QTest>

using namespace morvaline;

// Registers SettingsAnswer with Qt's meta-type system, which QTest::addColumn and QFETCH need in
// order to carry it in a data column.
Q_DECLARE_METATYPE(morvaline::SettingsAnswer)

class TestSettingsEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test slot has a _data partner; QTest runs the test once per row, and QFETCH reads that
    // row's values.
    void faultsInTheOrderTheParentIsTold_data();
    void faultsInTheOrderTheParentIsTold();
    void applyStoresAllOrNothing_data();
    void applyStoresAllOrNothing();
    void passwordStoredOnlyAsTheBoxesTakeIt_data();
    void passwordStoredOnlyAsTheBoxesTakeIt();
};

namespace {

// A full table as if read from disk. Its interval, duration and remaining time all differ from the
// values the tests apply, so a change, or its absence, shows; 600 differs from the 4500 seconds
// that 01.15 refills to.
SettingsTable Stored() {
    SettingsTable t;
    t[Password] = QStringLiteral("MAMA7");
    t[DailyDuration] = QStringLiteral("02.00");
    t[AllowedFrom] = QStringLiteral("07.00");
    t[AllowedTo] = QStringLiteral("23.55");
    t[AutoStart] = SwitchText(true);
    t[LastDate] = QStringLiteral("12.12.26");
    t[RemainingToday] = QStringLiteral("600");
    t[ClockLock] = SwitchText(true);
    return t;
}

}  // namespace

void TestSettingsEdit::faultsInTheOrderTheParentIsTold_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<SettingsAnswer>("answer");
    // clang-format off
    QTest::newRow("all fine") << "15.30" << "18.00" << "01.15" << SettingsAnswer::Stored;
    QTest::newRow("the duration fills the interval") << "15.30" << "18.00" << "02.30" << SettingsAnswer::Stored;
    QTest::newRow("every field short: the start is told first") << "15.3" << "18" << "1" << SettingsAnswer::FromTooShort;
    QTest::newRow("five characters, no time of day") << "ab.cd" << "18.00" << "01.15" << SettingsAnswer::FromTooShort;
    // "24.00" has five characters but is no time of day, and is still answered as ToTooShort.
    QTest::newRow("the end past 23.59") << "15.30" << "24.00" << "01.15" << SettingsAnswer::ToTooShort;
    QTest::newRow("the duration short") << "15.30" << "18.00" << "1.15" << SettingsAnswer::DurationTooShort;
    // Equal start and end count as a fault, even with a zero duration.
    QTest::newRow("the start not before the end") << "18.00" << "18.00" << "00.00" << SettingsAnswer::FromNotBeforeTo;
    QTest::newRow("the duration longer than the interval") << "15.30" << "18.00" << "02.31" << SettingsAnswer::DurationTooLong;
    // clang-format on
}

void TestSettingsEdit::faultsInTheOrderTheParentIsTold() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, duration);
    QFETCH(SettingsAnswer, answer);
    // The three flags stay fixed, so only the time fields vary between rows.
    QCOMPARE(CheckSettingsInput(SettingsInput{from, to, duration, true, true, false}), answer);
}

// With reset, RemainingToday is refilled from the new duration: 01.15 is 75 minutes, 75 × 60 =
// 4500 seconds; without it, the stored 600 stays. 09.00 exceeds the 150-minute interval.
void TestSettingsEdit::applyStoresAllOrNothing_data() {
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<SettingsAnswer>("answer");
    QTest::addColumn<QString>("remaining");
    // clang-format off
    QTest::newRow("stored, the day refilled") << true << "01.15" << true << SettingsAnswer::Stored << "4500";
    QTest::newRow("stored, the day's time kept") << true << "01.15" << false << SettingsAnswer::Stored << "600";
    QTest::newRow("the save fails: nothing changed") << false << "01.15" << true << SettingsAnswer::SaveFailed << "600";
    QTest::newRow("a fault: nothing changed, nothing saved") << true << "09.00" << true << SettingsAnswer::DurationTooLong << "600";
    // clang-format on
}

void TestSettingsEdit::applyStoresAllOrNothing() {
    QFETCH(bool, saves);
    QFETCH(QString, duration);
    QFETCH(bool, reset);
    QFETCH(SettingsAnswer, answer);
    QFETCH(QString, remaining);
    SettingsStore store;
    store.table = Stored();
    // A reference, so the checks read what ApplySettings wrote into the store.
    SettingsTable& table = store.table;
    // A copy taken before the call, for the slot-by-slot comparison when nothing may change.
    const SettingsTable before = table;
    int saved = 0;
    const SettingsInput input{
        QStringLiteral("15.30"), QStringLiteral("18.00"), duration, reset, false, false};
    // The callback counts each save attempt and returns saves as that attempt's outcome.
    QCOMPARE(ApplySettings(input, store,
                           [&] {
                               ++saved;
                               return saves;
                           }),
             answer);
    QCOMPARE(table[RemainingToday], remaining);
    if (answer == SettingsAnswer::Stored) {
        QCOMPARE(saved, 1);
        QCOMPARE(table[AllowedFrom], QStringLiteral("15.30"));
        QCOMPARE(table[AllowedTo], QStringLiteral("18.00"));
        QCOMPARE(table[DailyDuration], duration);
        // The input's last two flags are false, and both switches are written as off.
        QCOMPARE(table[AutoStart], SwitchText(false));
        QCOMPARE(table[ClockLock], SwitchText(false));
    } else {
        // A fault is found before any save, so the callback never runs; a failed save was tried
        // once. Every slot is compared, not only those the input touches.
        QCOMPARE(saved, answer == SettingsAnswer::SaveFailed ? 1 : 0);
        for (int slot = 0; slot < kSlotCount; ++slot)
            QCOMPARE(table[Slot(slot)], before[Slot(slot)]);
    }
}

// Only capitals and digits, ten characters at most, are taken: PAPA42 passes, while small letters,
// eleven characters or a hyphen give BadPassword. On any answer but Stored, MAMA7 from Stored()
// stays.
void TestSettingsEdit::passwordStoredOnlyAsTheBoxesTakeIt_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<SettingsAnswer>("answer");
    QTest::addColumn<QString>("kept");
    // clang-format off
    QTest::newRow("capitals and digits") << "PAPA42" << true << SettingsAnswer::Stored << "PAPA42";
    QTest::newRow("small letters, never typed so") << "papa42" << true << SettingsAnswer::BadPassword << "MAMA7";
    QTest::newRow("eleven characters") << "ABCDEFGHIJK" << true << SettingsAnswer::BadPassword << "MAMA7";
    QTest::newRow("a sign the boxes never take") << "PAPA-4" << true << SettingsAnswer::BadPassword << "MAMA7";
    QTest::newRow("the save fails: the old one stays") << "PAPA42" << false << SettingsAnswer::SaveFailed << "MAMA7";
    // clang-format on
}

void TestSettingsEdit::passwordStoredOnlyAsTheBoxesTakeIt() {
    QFETCH(QString, password);
    QFETCH(bool, saves);
    QFETCH(SettingsAnswer, answer);
    QFETCH(QString, kept);
    SettingsStore store;
    store.table = Stored();
    SettingsTable& table = store.table;
    // Only the save's outcome is supplied here; attempts are not counted.
    QCOMPARE(StorePassword(password, store, [&] { return saves; }), answer);
    QCOMPARE(table[Password], kept);
}

// Runs the tests under QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestSettingsEdit)
#include "tst_settingsedit.moc"
