// What the machine can do to the settings file: every case ends with the old file intact or
// a clear failure, never a crash and never a file without the parent's password.
#include "settings/settingsstore.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace morvaline;
using morvaline::test::FileSizeLimit;
using morvaline::test::ReadAll;
using morvaline::test::WriteAll;

namespace {

const QByteArray kParentFile =
    "\"PARENT\"\r\n\"01.15\"\r\n\"15.30\"\r\n\"18.00\"\r\n\"JA\"\r\n\"12.12.26\"\r\n\"4500\"\r\n"
    "\"JA\"\r\n";

// Runs `body` in a child process as a user without rights to the folder (nobody when this
// runs as root); its exit status is the result.
int AsUnprivileged(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace

class TestSettingsFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folderWithoutWriteRights();
    void fullDisk();
    void fileReplacedByFolder();
    void fileVanishesBetweenRuns();
    void fileVanishesDuringRun();
};

void TestSettingsFaults::folderWithoutWriteRights() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("morvaline"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/rivirev.txt");
    WriteAll(path, kParentFile);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);

    // 0: loaded, the save refused with a reason, the file as it was.
    const int result = AsUnprivileged([&] {
        SettingsStore store;
        if (!store.EnsureSettingsFile(folder) || !store.LoadSettings())
            return 1;
        if (store.table[Password] != QLatin1String("PARENT"))
            return 2;
        store.table[Password] = QStringLiteral("CHILD");
        if (store.SaveSettings() || store.error().isEmpty())
            return 3;
        return ReadAll(path) == kParentFile ? 0 : 4;
    });
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(result, 0);
    QCOMPARE(ReadAll(path), kParentFile);

    // A folder the user may not even enter: a clear failure at start-up.
    const int blocked = AsUnprivileged([&] {
        SettingsStore store;
        return store.EnsureSettingsFile(dir.filePath(QStringLiteral("private/morvaline"))) ? 1 : 0;
    });
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(blocked, 0);
}

void TestSettingsFaults::fullDisk() {
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("rivirev.txt")), kParentFile);
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    store.table[RemainingToday] = QStringLiteral("0");
    // The disk is full after every possible number of bytes of the new file.
    const rlim_t newSize = rlim_t(EncodeSettings(store.table).size());
    QVERIFY(newSize > 50);
    for (rlim_t room = 0; room < newSize; ++room) {
        bool saved = true;
        {
            const FileSizeLimit limit(room);
            saved = store.SaveSettings();
        }
        QVERIFY2(!saved, qPrintable(QString::number(room)));
        QCOMPARE(ReadAll(store.SettingsPath()), kParentFile);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestSettingsFaults::fileReplacedByFolder() {
    QTemporaryDir dir;
    SettingsStore store;
    WriteAll(dir.filePath(QStringLiteral("rivirev.txt")), kParentFile);
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    QVERIFY(QFile::remove(store.SettingsPath()));
    QVERIFY(QDir().mkdir(store.SettingsPath()));
    // During a run: the save fails and says so, memory keeps the settings.
    QVERIFY(!store.SaveSettings());
    QVERIFY(!store.error().isEmpty());
    QCOMPARE(store.table[Password], QStringLiteral("PARENT"));
    // At the next start: a clear failure (the "Unknown Error" box), no defaults written.
    SettingsStore next;
    QVERIFY(!next.EnsureSettingsFile(dir.path()));
    QVERIFY(QFileInfo(next.SettingsPath()).isDir());
}

void TestSettingsFaults::fileVanishesBetweenRuns() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rivirev.txt"));
    WriteAll(path, kParentFile);
    QVERIFY(QFile::remove(path));
    // Gone: the defaults come back, with the default password (first use), never an empty one.
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    QCOMPARE(store.table[Password], QStringLiteral("7403518629"));
    // Emptied (a torn write of another program): the same.
    WriteAll(path, QByteArray());
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    QCOMPARE(store.table[Password], QStringLiteral("7403518629"));
}

void TestSettingsFaults::fileVanishesDuringRun() {
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("rivirev.txt")), kParentFile);
    SettingsStore store;
    QVERIFY(store.EnsureSettingsFile(dir.path()));
    QVERIFY(store.LoadSettings());
    QVERIFY(QFile::remove(store.SettingsPath()));
    // The next save writes it whole again from memory.
    QVERIFY(store.SaveSettings());
    QCOMPARE(ReadAll(store.SettingsPath()), kParentFile);
    // A load that finds nothing keeps the table as it was.
    QVERIFY(QFile::remove(store.SettingsPath()));
    QVERIFY(!store.LoadSettings());
    QCOMPARE(store.table[Password], QStringLiteral("PARENT"));
}

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"
