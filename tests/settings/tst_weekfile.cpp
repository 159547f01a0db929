// The family's week file: what it says, and every way a broken one is refused whole, with the
// line to blame and the last good week kept.
#include "settings/weekfile.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline;
using morvaline::test::WriteAll;

// Registers PlayInterval with Qt's meta-type system so QTest can hold it in a data column and
// QFETCH can read it back in nextInterval.
Q_DECLARE_METATYPE(morvaline::PlayInterval)

namespace {

// Seconds in an hour and in a minute: rules hold durations and interval bounds as seconds of the
// day, so "15.30" becomes 15 * H + 30 * M = 55800.
constexpr int H = 3600;
constexpr int M = 60;

// The reference week: Monday with one interval, Saturday with two, and Sunday with a zero duration
// and no intervals key. Comments, including one with text beyond ASCII after a table header, are
// accepted, though the same text is refused in keys and values.
const QByteArray kFamilyWeek = R"(# one table per weekday
[mon]  # понедельник, ﻯ
duration = "01.00"
intervals = ["15.30-18.00"]
[sat]
duration = "02.30"
intervals = ["09.00-12.00", "15.00-20.00"]
[sun]
duration = "00.00"
)";

}  // namespace

// Each private slot is one test; a slot named x_data supplies the rows that slot x runs once each.
class TestWeekFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void familyWeek();
    void refused_data();
    void refused();
    void lastGoodStays();
    // What the parent's window writes reads back as the same week, and nothing else.
    void writtenWeekReadsBack();
    void nextInterval_data();
    void nextInterval();
    // The end of play and the pauses: top-level keys, each with its default when left out.
    void atZero_data();
    void atZero();
};

// Weekdays are indexed Monday = 0 to Sunday = 6, and a weekday the file leaves out is an empty
// optional rather than a rule.
void TestWeekFile::familyWeek() {
    const WeekReading reading = DecodeWeek(kFamilyWeek);
    QVERIFY2(reading.week, qPrintable(reading.faultText()));
    const WeekRules& week = *reading.week;
    // "01.00" is 3600 s; the single interval runs from 55800 s to 64800 s.
    QCOMPARE(week.days[0], (DayRule{1 * H, {{15 * H + 30 * M, 18 * H}}}));
    QCOMPARE(week.days[5], (DayRule{2 * H + 30 * M, {{9 * H, 12 * H}, {15 * H, 20 * H}}}));
    // A zero duration without intervals is kept as a rule of its own, unlike a day left out; a
    // nonzero duration without intervals is refused.
    QCOMPARE(week.days[6], (DayRule{0, {}}));
    for (const int free : {1, 2, 3, 4})
        QVERIFY(!week.days[std::size_t(free)]);
    // 2026-12-14 is a Monday.
    QCOMPARE(week.on(QDate(2026, 12, 14)), week.days[0]);
    // on() picks the entry of the date's weekday; this date is six days after the Monday above, so
    // it lands on days[6].
    QCOMPARE(week.on(QDate(2026, 12, 20)), week.days[6]);
    // Nothing at all: no week.
    QVERIFY(DecodeWeek("# nothing yet\n").week->empty());
}

// Each row gives the file's bytes, the line the fault is blamed on and a piece the fault text must
// contain. An empty piece matches any text, so those rows check only the refusal and the line.
void TestWeekFile::refused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("says");

    const QByteArray mon = "[mon]\nduration = \"01.00\"\n";
    // clang-format off
    QTest::newRow("unknown day") << QByteArray("[mon]\nduration = \"00.00\"\n[holiday]\nduration = \"00.00\"\n") << 3 << "unknown day \"holiday\"";
    QTest::newRow("unknown key") << mon + "intervals = [\"15.30-18.00\"]\nbonus = 5\n" << 4 << "unknown key mon.bonus";
    QTest::newRow("day not a table") << QByteArray("\nmon = \"01.00\"\n") << 2 << "must be a table";
    // The missing duration is blamed on the table's header line, not on the key that is present.
    QTest::newRow("no duration") << QByteArray("# x\n[tue]\nintervals = [\"15.30-18.00\"]\n") << 2 << "[tue] has no duration";
    QTest::newRow("play without intervals") << mon << 1 << "[mon] has no intervals";
    // Hours must be two digits and below 24; the largest accepted, "23.59", is read back in
    // writtenWeekReadsBack.
    QTest::newRow("duration 24.00") << QByteArray("[mon]\nduration = \"24.00\"\n") << 2 << "mon.duration must be";
    QTest::newRow("duration 1.30") << QByteArray("[mon]\nduration = \"1.30\"\n") << 2 << "mon.duration must be";
    QTest::newRow("duration a number") << QByteArray("[mon]\n\nduration = 90\n") << 3 << "mon.duration must be";
    QTest::newRow("duration HH:MM") << QByteArray("[mon]\nduration = \"01:00\"\n") << 2 << "mon.duration must be";
    QTest::newRow("no intervals listed") << mon + "intervals = []\n" << 3 << "one to 4 intervals";
    QTest::newRow("five intervals") << mon + "intervals = [\"01.00-02.00\", \"03.00-04.00\", \"05.00-06.00\", \"07.00-08.00\", \"09.00-10.00\"]\n" << 3 << "one to 4 intervals";
    // Within a multi-line array the bad element's own line is blamed, not the line where the key
    // starts.
    QTest::newRow("interval out of form") << mon + "intervals = [\n  \"15.30-18.00\",\n  \"19.00 - 20.00\",\n]\n" << 5 << "\"19.00 - 20.00\" is not";
    QTest::newRow("interval minutes 60") << mon + "intervals = [\"15.60-18.00\"]\n" << 3 << "is not \"HH.MM-HH.MM\"";
    QTest::newRow("interval not text") << mon + "intervals = [1530]\n" << 3 << "a value is not";
    QTest::newRow("interval backwards") << mon + "intervals = [\"18.00-15.30\"]\n" << 3 << "ends before it begins";
    // An interval whose end equals its beginning counts as ending before it begins, so every
    // interval has a positive length.
    QTest::newRow("interval empty") << mon + "intervals = [\"15.30-15.30\"]\n" << 3 << "ends before it begins";
    // Touching ends are allowed (the "touching" row below), so only a start before the previous
    // end overlaps.
    QTest::newRow("overlapping") << mon + "intervals = [\"09.00-12.00\", \"11.00-13.00\"]\n" << 3 << "overlaps or precedes";
    QTest::newRow("out of order") << mon + "intervals = [\"15.00-16.00\", \"09.00-12.00\"]\n" << 3 << "overlaps or precedes";
    // A repeated table or key is refused by the TOML reading itself, on the line that repeats it.
    QTest::newRow("a day twice") << QByteArray("[mon]\nduration = \"00.00\"\n[mon]\nduration = \"00.00\"\n") << 3 << "";
    QTest::newRow("a key twice") << QByteArray("[mon]\nduration = \"00.00\"\nduration = \"00.00\"\n") << 3 << "";
    QTest::newRow("not TOML") << QByteArray("[mon]\nduration: 01.00\n") << 2 << "";
    // Text beyond ASCII is refused in values and keys alike, whether or not the bytes form valid
    // UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("[mon]\nduration = \"\xff\"\n") << 2 << "beyond ASCII";
    QTest::newRow("beyond ASCII in a value") << QByteArray("[mon]\nduration = \"\xd0\x9f" "1.00\"\n") << 2 << "beyond ASCII";
    QTest::newRow("beyond ASCII in a key") << QByteArray("[mon]\n\xef\xbb\xaf = 1\n") << 2 << "beyond ASCII";
    // A dotted table below a day is read as a key of that day.
    QTest::newRow("a nested day") << mon + "intervals = [\"15.30-18.00\"]\n[mon.extra]\nduration = \"01.00\"\n" << 4 << "unknown key mon.extra";
    QTest::newRow("too large") << QByteArray(kWeekFileLimit + 1, '#') << 0 << "larger than 4096 bytes";
    QTest::newRow("at_zero unknown") << QByteArray("at_zero = \"suspend\"\n") << 1 << "at_zero must be \"poweroff\", \"logout\" or \"lock\"";
    QTest::newRow("at_zero upper case") << QByteArray("# x\nat_zero = \"Lock\"\n") << 2 << "at_zero must be";
    QTest::newRow("at_zero a number") << QByteArray("at_zero = 1\n") << 1 << "at_zero must be";
    QTest::newRow("lock_grace 0") << QByteArray("lock_grace = 0\n") << 1 << "lock_grace must be minutes, 1 to 60";
    QTest::newRow("lock_grace 61") << QByteArray("lock_grace = 61\n") << 1 << "lock_grace must be";
    QTest::newRow("lock_grace text") << QByteArray("lock_grace = \"5\"\n") << 1 << "lock_grace must be";
    QTest::newRow("lock_grace fraction") << QByteArray("lock_grace = 2.5\n") << 1 << "lock_grace must be";
    QTest::newRow("pause_when_locked yes") << QByteArray("pause_when_locked = \"yes\"\n") << 1 << "pause_when_locked must be true or false";
    QTest::newRow("pause_when_idle negative") << QByteArray("pause_when_idle = -1\n") << 1 << "pause_when_idle must be minutes, 0 (never) to 240";
    // A number beyond int's range is refused like any other out-of-range value.
    QTest::newRow("pause_when_idle huge") << QByteArray("pause_when_idle = 99999999999\n") << 1 << "pause_when_idle must be";
    // Below a table, a key is the day's own.
    QTest::newRow("at_zero inside a day") << mon + "intervals = [\"15.30-18.00\"]\nat_zero = \"lock\"\n" << 4 << "unknown key mon.at_zero";
    // clang-format on
}

// A refusal leaves no week, sets the blamed line and, for a line above 0, starts the text with
// "line N: ".
void TestWeekFile::refused() {
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, says);
    const WeekReading reading = DecodeWeek(file);
    QVERIFY(!reading.week);
    QCOMPARE(reading.line, line);
    QVERIFY2(reading.faultText().contains(says), qPrintable(reading.faultText()));
    if (line > 0)
        QVERIFY(reading.faultText().startsWith(QStringLiteral("line %1: ").arg(line)));
}

// refresh() reports what changed since the last call, rules() holds the week in force and fault()
// holds the last refusal's text.
void TestWeekFile::lastGoodStays() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QLatin1String(kWeekFileName));
    WeekFile week(path);
    // A file that never existed reports None, not Removed, because no week had been taken.
    QCOMPARE(week.refresh(), WeekFile::Change::None);  // no file: no week
    QVERIFY(week.rules().empty());

    WriteAll(path, kFamilyWeek);
    QCOMPARE(week.refresh(), WeekFile::Change::Taken);
    const WeekRules good = week.rules();
    QVERIFY(!good.empty());
    QCOMPARE(week.refresh(), WeekFile::Change::None);  // unchanged: not read again

    // A broken edit keeps the last good week, never none.
    WriteAll(path, kFamilyWeek + "[mon]\n");
    QCOMPARE(week.refresh(), WeekFile::Change::Refused);
    QVERIFY(week.fault().startsWith(QStringLiteral("line ")));
    QCOMPARE(week.rules(), good);

    // A file grown past the limit is refused without being read whole.
    WriteAll(path, QByteArray(1 << 20, '#'));
    QCOMPARE(week.refresh(), WeekFile::Change::Refused);
    QCOMPARE(week.rules(), good);

    // Mended, then removed: the week goes with the file.
    WriteAll(path, "[sun]\nduration = \"00.00\"\n");
    QCOMPARE(week.refresh(), WeekFile::Change::Taken);
    QCOMPARE(week.rules().days[6], (DayRule{0, {}}));
    QVERIFY(QFile::remove(path));
    // Removal drops the rules instead of keeping the last good week, unlike a refusal.
    QCOMPARE(week.refresh(), WeekFile::Change::Removed);
    QVERIFY(week.rules().empty());
}

// Days are written Monday to Sunday, only those present, each table after a blank line, with
// intervals left out when the list is empty.
void TestWeekFile::writtenWeekReadsBack() {
    const WeekRules family = *DecodeWeek(kFamilyWeek).week;
    const QByteArray written = EncodeWeek(family);
    QCOMPARE(written, QByteArray("[mon]\nduration = \"01.00\"\nintervals = [\"15.30-18.00\"]\n"
                                 "\n[sat]\nduration = \"02.30\"\nintervals = [\"09.00-12.00\", "
                                 "\"15.00-20.00\"]\n\n[sun]\nduration = \"00.00\"\n"));
    QCOMPARE(DecodeWeek(written).week, std::optional<WeekRules>(family));
    // Four intervals and the day's edges; no week at all is an empty file.
    WeekRules full;
    // Wednesday filled to the limit: four intervals, the first from midnight, the last ending at
    // 23.59, and a duration of 23.59.
    full.days[2] = DayRule{
        23 * H + 59 * M, {{0, 1 * M}, {6 * H, 7 * H}, {12 * H, 13 * H}, {23 * H, 23 * H + 59 * M}}};
    QCOMPARE(DecodeWeek(EncodeWeek(full)).week, std::optional<WeekRules>(full));
    // An empty week encodes to no bytes, and those bytes decode back to an empty week further
    // down.
    QCOMPARE(EncodeWeek(WeekRules()), QByteArray());
    // The end of play's keys lead, before the first table (below one they would be its own).
    WeekRules chosen = family;
    // The fields in order: the action, lock grace minutes, pause when locked, and pause-when-idle
    // minutes.
    chosen.atZero = AtZero{EndAction::Lock, 3, true, 15};
    QCOMPARE(EncodeWeek(chosen),
             "at_zero = \"lock\"\nlock_grace = 3\npause_when_locked = true\n"
             "pause_when_idle = 15\n\n" +
                 written);
    QCOMPARE(DecodeWeek(EncodeWeek(chosen)).week, std::optional<WeekRules>(chosen));
    QVERIFY(DecodeWeek(EncodeWeek(WeekRules())).week->empty());
}

// Each row gives the intervals already accepted, the next one and the expected IntervalFault as an
// int.
void TestWeekFile::nextInterval_data() {
    QTest::addColumn<QList<PlayInterval>>("before");
    QTest::addColumn<PlayInterval>("next");
    QTest::addColumn<int>("fault");
    const QList<PlayInterval> morning{{9 * H, 12 * H}};
    QTest::newRow("first") << QList<PlayInterval>() << PlayInterval{15 * H, 18 * H}
                           << int(IntervalFault::None);
    QTest::newRow("empty") << QList<PlayInterval>() << PlayInterval{15 * H, 15 * H}
                           << int(IntervalFault::EndsBeforeBegins);
    QTest::newRow("reversed") << QList<PlayInterval>() << PlayInterval{18 * H, 15 * H}
                              << int(IntervalFault::EndsBeforeBegins);
    // Beginning exactly where the previous interval ends is allowed.
    QTest::newRow("touching") << morning << PlayInterval{12 * H, 13 * H}
                              << int(IntervalFault::None);
    QTest::newRow("overlapping") << morning << PlayInterval{11 * H, 13 * H}
                                 << int(IntervalFault::OverlapsPrevious);
    // An interval wholly before the last one is refused too: intervals must come in order.
    QTest::newRow("before") << morning << PlayInterval{7 * H, 8 * H}
                            << int(IntervalFault::OverlapsPrevious);
}

void TestWeekFile::nextInterval() {
    QFETCH(QList<PlayInterval>, before);
    QFETCH(PlayInterval, next);
    QFETCH(int, fault);
    QCOMPARE(int(CheckNextInterval(before, next)), fault);
}

// With none of the keys, the defaults are poweroff, 5 minutes of grace, no pause when locked and
// an idle pause of 0 (never).
void TestWeekFile::atZero_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("lockGrace");
    QTest::addColumn<bool>("pauseLocked");
    QTest::addColumn<int>("pauseIdle");
    const int off = int(EndAction::PowerOff);
    // clang-format off
    QTest::newRow("none: as ever") << kFamilyWeek << off << 5 << false << 0;
    // Stating the default gives the same result as leaving the key out.
    QTest::newRow("poweroff said") << QByteArray("at_zero = \"poweroff\"\n") << off << 5 << false << 0;
    // The keys are prepended, so they stay above [mon] and remain top-level.
    QTest::newRow("logout") << "at_zero = \"logout\"\n" + kFamilyWeek << int(EndAction::Logout) << 5 << false << 0;
    QTest::newRow("lock with grace") << QByteArray("at_zero = \"lock\"\nlock_grace = 2\n") << int(EndAction::Lock) << 2 << false << 0;
    // The grace is kept even when the action stays poweroff; 60 is the top of the 1 to 60 range.
    QTest::newRow("grace at its edges") << QByteArray("lock_grace = 60\n") << off << 60 << false << 0;
    QTest::newRow("pauses") << QByteArray("pause_when_locked = true\npause_when_idle = 10\n[sun]\nduration = \"00.00\"\n") << off << 5 << true << 10;
    QTest::newRow("pauses off said") << QByteArray("pause_when_locked = false\npause_when_idle = 0\n") << off << 5 << false << 0;
    // clang-format on
}

void TestWeekFile::atZero() {
    QFETCH(QByteArray, file);
    QFETCH(int, action);
    QFETCH(int, lockGrace);
    QFETCH(bool, pauseLocked);
    QFETCH(int, pauseIdle);
    const WeekReading reading = DecodeWeek(file);
    QVERIFY2(reading.week, qPrintable(reading.faultText()));
    const AtZero& atZero = reading.week->atZero;
    QCOMPARE(int(atZero.action), action);
    QCOMPARE(atZero.lockGraceMinutes, lockGrace);
    QCOMPARE(atZero.pauseWhenLocked, pauseLocked);
    QCOMPARE(atZero.pauseWhenIdleMinutes, pauseIdle);
    // Written and read back: the same rules; the days are not touched by the keys.
    const QByteArray written = EncodeWeek(*reading.week);
    QCOMPARE(DecodeWeek(written).week, reading.week);
    // The default settings are not written at all, so a week that never chose them adds no
    // top-level keys.
    if (atZero == AtZero()) {
        QVERIFY(!written.contains("at_zero") && !written.contains("pause_") &&
                !written.contains("lock_grace"));
    }
    // Top-level keys above a table leave that day's rule as written.
    if (file.contains("[sun]"))
        QCOMPARE(reading.week->days[6], (DayRule{0, {}}));
}

// The tests need no widgets, so the application runs without a GUI.
QTEST_GUILESS_MAIN(TestWeekFile)
#include "tst_weekfile.moc"
