/*
 * Drives SettingsStore against a temporary folder. EnsureSettingsFile is called first in each
 * test: it creates missing folders and writes the default file when the file is absent or empty,
 * leaves any other file alone, and fails when the path is a directory. After it, SettingsPath
 * names folder/rivirev.txt and LoadSettings and SaveSettings use that file. LoadSettings strips
 * the first and last character of each line into a table slot. SaveSettings writes eight quoted
 * lines and, when the write cannot finish, keeps the old file and sets error().
 */
#include "settings/settingsstore.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline;
using morvaline::test::FileSizeLimit;
using morvaline::test::ReadAll;
using morvaline::test::WriteAll;

namespace {

// Eight quoted, CRLF-ended lines, matched byte for byte against what EnsureSettingsFile writes
// into a new or empty file.
const QByteArray kDefaultFile =
    "\"7403518629\"\r\n\"02.00\"\r\n\"07.00\"\r\n\"23.55\"\r\n\"JA\"\r\n\"01.01.99\"\r\n\"0\"\r\n"
    "\"JA\"\r\n";

}  // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newFileHoldsExactlyTheDefaults();
    void emptyFileCountsAsMissing();
    void unreadableFileIsAnError();
    void loading_data();
    void loading();
    void savingWritesEightLines();
    void failedSaveLeavesOldFileIntact();
};

void TestSettingsStore::newFileHoldsExactlyTheDefaults() {
    QTemporaryDir dir;
    // Neither config nor morvaline exists yet, so EnsureSettingsFile must create both levels.
    const QString folder = dir.filePath(QStringLiteral("config/morvaline"));
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(folder));
    QCOMPARE(store.SettingsPath(), folder + QStringLiteral("/rivirev.txt"));
    QCOMPARE(ReadAll(store.SettingsPath()), kDefaultFile);

    QVERIFY(store.LoadSettings());
    QCOMPARE(store.table[Password], QStringLiteral("7403518629"));
    QCOMPARE(store.table[LastDate], QStringLiteral("01.01.99"));
    QCOMPARE(store.table[ClockLock], QStringLiteral("JA"));
    // The default file fills only slots 0 to 7; every later slot must load empty.
    for (int i = 8; i < kSlotCount; ++i)
        QVERIFY(store.table[i].isEmpty());

    // An existing file is left alone.
    WriteAll(store.SettingsPath(), "\"A\"\r\n");
    QVERIFY(store.EnsureSettingsFile(folder));
    QCOMPARE(ReadAll(store.SettingsPath()), QByteArray("\"A\"\r\n"));
}

void TestSettingsStore::emptyFileCountsAsMissing() {
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("rivirev.txt")), QByteArray());
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QCOMPARE(ReadAll(store.SettingsPath()), kDefaultFile);
}

void TestSettingsStore::unreadableFileIsAnError() {
    QTemporaryDir dir;
    // A directory at the file's path makes EnsureSettingsFile fail with an error text and leaves
    // the directory in place.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rivirev.txt")));
    SettingsStore store;
    QVERIFY(!store.EnsureSettingsFile(dir.path()));
    QVERIFY(!store.error().isEmpty());
    QVERIFY(QFileInfo(store.SettingsPath()).isDir());
}

void TestSettingsStore::loading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("slots");  // the first slots; the rest must be empty

    QTest::newRow("defaults") << kDefaultFile
                              << QStringList{"7403518629", "02.00",    "07.00", "23.55",
                                             "JA",         "01.01.99", "0",     "JA"};
    // Ends are cut whether or not they are quotes: 02.00 loses its 0 and its last 0, giving 2.0.
    QTest::newRow("line without quotes loses its ends")
        << QByteArray("\"P\"\r\n02.00\r\n") << QStringList{"P", "2.0"};
    QTest::newRow("blanks inside quotes survive")
        << QByteArray("\" AB \"\r\n\" 02.00\"\r\n") << QStringList{" AB ", " 02.00"};
    QTest::newRow("fewer than eight lines")
        << QByteArray("\"X\"\r\n\"01.00\"\r\n") << QStringList{"X", "01.00"};
    // An empty line, a lone quote, a lone x and a pair of quotes all load as empty, since
    // stripping two characters leaves nothing; the sixth line still lands in slot 5.
    QTest::newRow("short and blank lines load empty")
        << QByteArray("\"P\"\r\n\r\n\"\r\nx\r\n\"\"\r\n\"07.00\"\r\n")
        << QStringList{"P", "", "", "", "", "07.00"};
    // LF-only line ends and a missing final line end load the same as CRLF.
    QTest::newRow("LF line ends") << QByteArray("\"P\"\n\"01.15\"\n\"15.30\"\n")
                                  << QStringList{"P", "01.15", "15.30"};
    QTest::newRow("no line end after the last line")
        << QByteArray("\"P\"\r\n\"01.15\"") << QStringList{"P", "01.15"};
    QByteArray eleven, fourteen;
    QStringList elevenSlots;
    // Lines s0 to s13 go into fourteen; only s0 to s10 go into eleven and into the expected slots,
    // so both files must load identically.
    for (int i = 0; i < 14; ++i) {
        const QByteArray line = "\"s" + QByteArray::number(i) + "\"\r\n";
        if (i < 11) {
            eleven += line;
            elevenSlots << QStringLiteral("s%1").arg(i);
        }
        fourteen += line;
    }
    QTest::newRow("eleven lines fill every slot") << eleven << elevenSlots;
    QTest::newRow("lines past eleven are ignored") << fourteen << elevenSlots;
}

void TestSettingsStore::loading() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, slots);
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("rivirev.txt")), file);
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    // Slots past the expected list must be an empty QString.
    for (int i = 0; i < kSlotCount; ++i)
        QCOMPARE(store.table[i], i < slots.size() ? slots.at(i) : QString());
}

void TestSettingsStore::savingWritesEightLines() {
    QTemporaryDir dir;
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += "\"" + QByteArray::number(i) + "\"\r\n";
    WriteAll(dir.filePath(QStringLiteral("rivirev.txt")), ten);
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    store.table[RemainingToday] = QStringLiteral("-1");
    store.table[AutoStart].clear();
    QVERIFY(store.SaveSettings());
    QCOMPARE(
        ReadAll(store.SettingsPath()),
        QByteArray("\"0\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n\"\"\r\n\"5\"\r\n\"-1\"\r\n\"7\"\r\n"));
    // Nothing but the file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("rivirev.txt")});
}

void TestSettingsStore::failedSaveLeavesOldFileIntact() {
    QTemporaryDir dir;
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    store.table[Password] = QStringLiteral("PARENT1");
    QVERIFY(store.SaveSettings());
    const QByteArray before = ReadAll(store.SettingsPath());

    store.table[Password] = QStringLiteral("CHILD");
    store.table[RemainingToday] = QStringLiteral("99999");
    {
        const FileSizeLimit limit(20);  // the write stops part-way through the second line
        QVERIFY(!store.SaveSettings());
    }
    // The limit makes the save fail with a reason, the file still holds PARENT1's bytes, and no
    // partial or temporary file is left beside it.
    QVERIFY(!store.error().isEmpty());
    QCOMPARE(ReadAll(store.SettingsPath()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("rivirev.txt")});

    // The next save, with room again, goes through.
    QVERIFY(store.SaveSettings());
    // The limit ended with its block, so this save succeeds and writes the new password as the
    // first line.
    QVERIFY(ReadAll(store.SettingsPath()).startsWith("\"CHILD\"\r\n"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
