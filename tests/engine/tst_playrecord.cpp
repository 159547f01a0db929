#include "engine/playrecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline::engine;

// The record of play: one line a day, the newest eight weeks, whatever the clock says.
class TestPlayRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundedWhateverTheDays_data();
    void boundedWhateverTheDays();
    void readsOnlyItsOwnLines();
    void writtenInOneStepWhenChanged();
};

void TestPlayRecord::boundedWhateverTheDays_data() {
    QTest::addColumn<QList<int>>("offsets");  // days from 2026-12-14, in the order played
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("oldest");
    QList<int> year;
    for (int i = 0; i < 365; ++i)
        year << i;
    QList<int> backwards;
    for (int i = 0; i < 100; ++i)
        backwards << -i;
    // clang-format off
    QTest::newRow("a day")                       << QList<int>{0, 0, 0}          << 1  << 0;
    QTest::newRow("a year of days")              << year                          << 56 << 309;
    QTest::newRow("a clock set back day by day") << backwards                     << 56 << -55;
    QTest::newRow("a clock set years ahead")     << QList<int>{0, 3650, 1, 7300}  << 4  << 0;
    // clang-format on
}

void TestPlayRecord::boundedWhateverTheDays() {
    QFETCH(QList<int>, offsets);
    QFETCH(int, kept);
    QFETCH(int, oldest);
    const QDate base(2026, 12, 14);
    PlayRecord record;
    for (int offset : offsets) {
        record.addPlayed(base.addDays(offset), 60, 3600, PlayRecord::End::Paused);
        record.addGranted(base.addDays(offset), 30, 3600);
    }
    QCOMPARE(record.days().size(), kept);
    QCOMPARE(record.days().constFirst().day, base.addDays(oldest));
    QVERIFY(std::is_sorted(record.days().cbegin(), record.days().cend(),
                           [](const PlayDay& a, const PlayDay& b) { return a.day < b.day; }));
    QVERIFY(PlayRecord::encode(record.days()).size() < PlayRecord::kFileLimit);
}

void TestPlayRecord::readsOnlyItsOwnLines() {
    const QByteArray bytes =
        "# day\tplayed\tgranted\tallowance\tended\n"
        "2026-12-13\t3600\t600\t4500\ttime-up\n"
        "2026-12-12\t-5\t0\t4500\tpaused\n"  // below zero: not the record's own
        "2026-13-01\t10\t0\t4500\tpaused\n"  // no such day
        "2026-12-11\t10\t0\tx\tpaused\n"     // not a number
        "2026-12-10\t10\t0\t4500\n"          // a cell short
        "2026-12-13\t1\t1\t1\tpaused\n"      // the day again: the first line holds
        "2026-12-09\t10\t0\t4500\tpaused";   // no line end
    const QList<PlayDay> days = PlayRecord::decode(bytes);
    QCOMPARE(days.size(), 2);
    QCOMPARE(days[0], (PlayDay{QDate(2026, 12, 9), 10, 0, 4500, QStringLiteral("paused")}));
    QCOMPARE(days[1], (PlayDay{QDate(2026, 12, 13), 3600, 600, 4500, QStringLiteral("time-up")}));
    QCOMPARE(PlayRecord::decode(PlayRecord::encode(days)), days);
}

void TestPlayRecord::writtenInOneStepWhenChanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("usage.tsv"));
    PlayRecord record(path);
    QVERIFY(record.write());
    QVERIFY(!QFile::exists(path));  // nothing to write
    record.addPlayed(QDate(2026, 12, 14), 90, 3600, PlayRecord::End::TimeUp);
    QVERIFY(record.dirty());
    QVERIFY(record.write());
    QVERIFY(!record.dirty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("# day\tplayed\tgranted\tallowance\tended\n"
                                        "2026-12-14\t90\t0\t3600\ttime-up\n"));
    // Read back by the next run, and added to.
    PlayRecord again(path);
    again.addPlayed(QDate(2026, 12, 14), 10, 3600, PlayRecord::End::Paused);
    QCOMPARE(again.days().constFirst().played, 100);
    // A folder that cannot be written: said, the record kept in memory.
    PlayRecord nowhere(dir.filePath(QStringLiteral("no/such/folder/usage.tsv")));
    nowhere.addPlayed(QDate(2026, 12, 14), 10, 3600, PlayRecord::End::Paused);
    QString error;
    QVERIFY(!nowhere.write(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(nowhere.dirty());
}

QTEST_GUILESS_MAIN(TestPlayRecord)
#include "tst_playrecord.moc"
