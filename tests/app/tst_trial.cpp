// Runs the real morvaline-trial executable as a person would start it.
#include "settings/settingsstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace morvaline;

namespace {

const QString kTrial = QStringLiteral(MORVALINE_TRIAL);

QString FakeTimeLibrary() {
    for (const QString& dir : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs)) {
        const QString path = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

// One user's home for the trial program: its own config and runtime folders.
struct TrialHome {
    QTemporaryDir dir;

    TrialHome() {
        QDir(dir.path()).mkpath(QStringLiteral("config/morvaline-trial"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
    }

    QString settingsFile() const {
        return dir.filePath(QStringLiteral("config/morvaline-trial/rivirev.txt"));
    }

    void writeSettings(const QByteArray& password, const QByteArray& duration = "02.00",
                       const QByteArray& clockLock = "JA") {
        SettingsTable table = SettingsTable::Defaults();
        table[Password] = QString::fromLatin1(password);
        table[DailyDuration] = QString::fromLatin1(duration);
        table[AllowedFrom] = QStringLiteral("00.00");
        table[AllowedTo] = QStringLiteral("23.59");
        table[ClockLock] = QString::fromLatin1(clockLock);
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(EncodeSettings(table));
    }

    // Starts the trial; `speed` above 1 runs its clocks that many times faster.
    std::unique_ptr<QProcess> start(int speed = 1, const QString& timestampFile = QString()) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        if (!env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (speed > 1) {
            env.insert(QStringLiteral("LD_PRELOAD"), FakeTimeLibrary());
            env.insert(QStringLiteral("FAKETIME"), QStringLiteral("+0 x%1").arg(speed));
        }
        if (!timestampFile.isEmpty()) {
            // The wall clock follows the file; the monotonic and boot clocks stay real, as
            // when somebody sets the system time.
            env.insert(QStringLiteral("LD_PRELOAD"), FakeTimeLibrary());
            env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), timestampFile);
            env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
            env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        }
        process->setProcessEnvironment(env);
        process->start(kTrial, {});
        return process;
    }

    bool locked() const {
        return QFile::exists(dir.filePath(QStringLiteral("run/morvaline-trial.lock")));
    }

    // The process id written into the single-instance lock.
    qint64 lockHolder() const {
        QFile f(dir.filePath(QStringLiteral("run/morvaline-trial.lock")));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
    }
};

// The window titles on the X display, when there is one.
QString WindowTitles() {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(30000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

// Runs a command to its end and gives its standard output.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The id of the first window whose name matches, waiting up to `ms`.
QString WaitForWindow(const QString& name, int ms = 60000, bool onlyVisible = true) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QStringList args = {QStringLiteral("search"), QStringLiteral("--name"), name};
        if (onlyVisible)
            args.insert(1, QStringLiteral("--onlyvisible"));
        const QString ids = Run(QStringLiteral("xdotool"), args);
        if (!ids.isEmpty())
            return ids.split(QLatin1Char('\n')).first();
        QTest::qWait(200);
    }
    return QString();
}

// The seconds left in the taskbar window's caption "ещё 1h 59m50s"; -1 when there is none.
int RemainingShown(const QString& window) {
    static const QRegularExpression caption(QString::fromUtf8(R"(ещё (\d+)h (\d+)m(\d+)s)"));
    const auto match =
        caption.match(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}));
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 +
           match.captured(3).toInt();
}

void Keys(const QString& window, const QStringList& keys) {
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Run(QStringLiteral("xdotool"),
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
}

void Type(const QString& text) {
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
}

// Saves what the screen shows now as build/e2e-screenshots/<name>.png.
void Screenshot(const QString& name) {
    const QString dir = QStringLiteral(MORVALINE_ARTIFACTS);
    QDir().mkpath(dir);
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                   dir + QLatin1Char('/') + name + QStringLiteral(".png")});
}

const QByteArray kDefaultFile =
    "\"7403518629\"\r\n\"02.00\"\r\n\"07.00\"\r\n\"23.55\"\r\n\"JA\"\r\n\"01.01.99\"\r\n\"0\"\r\n"
    "\"JA\"\r\n";

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
    }
}

}  // namespace

class TestTrial : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nobodyActsShutdownAfter200Seconds();
    void secondCopyEndsAtOnce();
    void firstStartPasswordThenMainWindow();
    void firstStartCancelLeavesTheFile();
    void sigtermDuringPlayKeepsTheTimeLeft();
    void childPlaysPausesAndUsesTheTimeUp();
    void parentLeavesWithThePassword();
    void clockChangeIsUndoneWithANotice();
};

void TestTrial::nobodyActsShutdownAfter200Seconds() {
    constexpr int kSpeed = 20;
    QVERIFY2(!FakeTimeLibrary().isEmpty(), "libfaketime is needed (package faketime)");
    TrialHome home;
    home.writeSettings("PARENT");
    QElapsedTimer real;
    real.start();
    auto trial = home.start(kSpeed);
    QVERIFY(trial->waitForStarted());

    // The caption counts down while nobody acts.
    QList<int> counters;
    static const QRegularExpression counter(QString::fromUtf8(R"(До выключения: (\d+) сек\.)"));
    const bool windowed = qEnvironmentVariableIsSet("DISPLAY");
    while (trial->state() == QProcess::Running && real.elapsed() < 240000) {
        if (windowed) {
            const auto match = counter.match(WindowTitles());
            if (match.hasMatch() &&
                (counters.isEmpty() || counters.last() != match.captured(1).toInt()))
                counters << match.captured(1).toInt();
        }
        trial->waitForFinished(200);
    }
    // The fake seconds that passed from the start to the end, by the program's own clock.
    const qint64 fakeSeconds = real.elapsed() * kSpeed / 1000;
    const QString errors = QString::fromUtf8(trial->readAllStandardError());
    Stop(*trial);

    QCOMPARE(trial->exitStatus(), QProcess::NormalExit);
    QCOMPARE(trial->exitCode(), 0);
    QVERIFY2(errors.split(QLatin1Char('\n')).contains(QStringLiteral("morvaline-trial: shutdown")),
             qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("set time")), qPrintable(errors));
    // Not before the 200 seconds were up; a slow machine may only add to it.
    QVERIFY2(fakeSeconds >= 195, qPrintable(QString::number(fakeSeconds)));
    if (windowed) {
        // However often the busy machine let us look, the counter only ever went down.
        QVERIFY2(counters.size() >= 2, qPrintable(QString::number(counters.size())));
        QVERIFY(counters.first() <= 200);
        for (int i = 1; i < counters.size(); ++i)
            QVERIFY(counters.at(i) < counters.at(i - 1));
    }
    // The new day was counted and saved before the end.
    QFile file(home.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\"7200\"\r\n"));
}

void TestTrial::secondCopyEndsAtOnce() {
    TrialHome home;
    home.writeSettings("PARENT");
    auto first = home.start();
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(home.lockHolder() == first->processId(), 60000);

    // The second copy ends by itself, showing nothing, while the first one runs on.
    auto second = home.start();
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    // A copy that died without cleaning up does not block the next start.
    first->kill();
    QVERIFY(first->waitForFinished(30000));
    QVERIFY(home.locked());
    auto third = home.start();
    QVERIFY(third->waitForStarted());
    // It takes the lock as its own and keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(home.lockHolder() == third->processId(), 60000);
    auto fourth = home.start();
    QVERIFY(fourth->waitForFinished(60000));
    QCOMPARE(third->state(), QProcess::Running);
    Stop(*third);
    QCOMPARE(third->exitCode(), 0);
}

void TestTrial::firstStartPasswordThenMainWindow() {
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        QSKIP("needs an X display");
    TrialHome home;
    auto trial = home.start();
    const QString dialog = WaitForWindow(QString::fromUtf8("Morvaline - Настройки"));
    QVERIFY(!dialog.isEmpty());
    QCOMPARE(ReadFile(home.settingsFile()), kDefaultFile);
    Screenshot(QStringLiteral("first-start-settings-dialog"));

    // The focus opens on the from-time; five tabs on is the new password.
    Keys(dialog, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                  QStringLiteral("Tab"), QStringLiteral("Tab")});
    Type(QStringLiteral("papa1"));
    Keys(dialog, {QStringLiteral("Tab")});
    Type(QStringLiteral("papa1"));
    Keys(dialog, {QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(home.settingsFile()).startsWith("\"PAPA1\"\r\n"), 5000);
    // Back to OK, and press it.
    Keys(dialog, {QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                  QStringLiteral("shift+Tab"), QStringLiteral("space")});

    const QString main = WaitForWindow(QString::fromUtf8("До выключения"));
    QVERIFY(!main.isEmpty());
    const QString title = Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), main});
    QVERIFY2(
        title.contains(QRegularExpression(QString::fromUtf8("До выключения: (200|199|198) сек"))),
        qPrintable(title));
    Screenshot(QStringLiteral("first-start-main-window"));
    QVERIFY(WaitForWindow(QString::fromUtf8("Morvaline - Настройки"), 500).isEmpty());
    QCOMPARE(trial->state(), QProcess::Running);
    Stop(*trial);
    QCOMPARE(trial->exitCode(), 0);
}

void TestTrial::firstStartCancelLeavesTheFile() {
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        QSKIP("needs an X display");
    TrialHome home;
    auto trial = home.start();
    const QString dialog = WaitForWindow(QString::fromUtf8("Morvaline - Настройки"));
    QVERIFY(!dialog.isEmpty());
    const QByteArray before = ReadFile(home.settingsFile());
    QCOMPARE(before, kDefaultFile);
    // Edit a field, then back from the from-time to "Отмена".
    Keys(dialog, {QStringLiteral("BackSpace"), QStringLiteral("shift+Tab"),
                  QStringLiteral("shift+Tab"), QStringLiteral("space")});
    QVERIFY(trial->waitForFinished(60000));
    QCOMPARE(trial->exitStatus(), QProcess::NormalExit);
    QCOMPARE(trial->exitCode(), 0);
    QCOMPARE(ReadFile(home.settingsFile()), before);
    const QString errors = QString::fromUtf8(trial->readAllStandardError());
    QVERIFY2(!errors.contains(QStringLiteral("shutdown")), qPrintable(errors));
}

void TestTrial::sigtermDuringPlayKeepsTheTimeLeft() {
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        QSKIP("needs an X display");
    TrialHome home;
    home.writeSettings("PARENT");
    auto trial = home.start();
    const QString main = WaitForWindow(QString::fromUtf8("До выключения"));
    QVERIFY(!main.isEmpty());
    // From "Выключить Комп." five tabs on is "Старт".
    Keys(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    // The taskbar window counts, minimised; the main window is gone.
    const QString clock = WaitForWindow(QString::fromUtf8("ещё 1h 59m"), 60000, false);
    QVERIFY(!clock.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(WaitForWindow(QString::fromUtf8("До выключения"), 100).isEmpty(),
                             30000);
    // A few seconds of play, as the taskbar button tells them.
    int shown = 7200;
    QTRY_VERIFY_WITH_TIMEOUT((shown = RemainingShown(clock)) >= 0 && shown <= 7195, 60000);
    QElapsedTimer sinceShown;
    sinceShown.start();
    trial->terminate();
    QVERIFY(trial->waitForFinished(30000));
    const qint64 playedSinceShown = sinceShown.elapsed() / 1000 + 1;
    QCOMPARE(trial->exitStatus(), QProcess::NormalExit);
    QCOMPARE(trial->exitCode(), 0);
    const QList<QByteArray> lines = ReadFile(home.settingsFile()).split('\n');
    QCOMPARE(lines.size(), 9);
    const int left = lines.at(6).mid(1, lines.at(6).size() - 3).toInt();
    // What the button last showed, less what was played until the end.
    QVERIFY2(left <= shown && left >= shown - playedSinceShown - 1,
             qPrintable(QStringLiteral("saved %1, shown %2, %3 s later")
                            .arg(left)
                            .arg(shown)
                            .arg(playedSinceShown)));
}

namespace {

// The number in "До выключения: N сек." of a window's title; -1 when there is none.
int OffCounter(const QString& window) {
    static const QRegularExpression counter(QString::fromUtf8(R"(До выключения: (\d+) сек\.)"));
    const auto match =
        counter.match(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

void TestTrial::childPlaysPausesAndUsesTheTimeUp() {
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        QSKIP("needs an X display");
    constexpr int kSpeed = 10;
    TrialHome home;
    home.writeSettings("PARENT", "00.01", "NEIN");  // one minute a day
    auto trial = home.start(kSpeed);
    const QString main = WaitForWindow(QString::fromUtf8("До выключения"));
    QVERIFY(!main.isEmpty());
    Screenshot(QStringLiteral("play-main-window"));

    // "Старт": the main window goes, the taskbar window counts.
    Keys(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    const QString clock = WaitForWindow(QString::fromUtf8("ещё 0h "), 60000, false);
    QVERIFY(!clock.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(WaitForWindow(QString::fromUtf8("До выключения"), 100).isEmpty(),
                             30000);
    const int counterAtStart = OffCounter(main);
    QVERIFY(counterAtStart > 0 && counterAtStart < 200);
    // The taskbar button counts down.
    const int early = RemainingShown(clock);
    QVERIFY(early > 0);
    QTRY_VERIFY_WITH_TIMEOUT(RemainingShown(clock) < early, 30000);
    Screenshot(QStringLiteral("play-running"));
    // Kept while play runs: the hidden main window's counter has not moved.
    QCOMPARE(OffCounter(main), counterAtStart);

    // The taskbar window restored: a pause, the main window back, its counter going on from
    // where it stopped.
    QElapsedTimer sincePause;
    sincePause.start();
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), clock});
    QVERIFY(!WaitForWindow(QString::fromUtf8("До выключения"), 30000).isEmpty());
    const int counterAfterPause = OffCounter(main);
    const qint64 fakeSinceRestore = sincePause.elapsed() * kSpeed / 1000 + 2;
    QVERIFY2(counterAfterPause <= counterAtStart &&
                 counterAfterPause >= counterAtStart - fakeSinceRestore,
             qPrintable(QStringLiteral("%1 then %2, %3 s later")
                            .arg(counterAtStart)
                            .arg(counterAfterPause)
                            .arg(fakeSinceRestore)));
    Screenshot(QStringLiteral("play-paused"));

    // Play again: "Старт" has the focus it had.
    Keys(main, {QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(WaitForWindow(QString::fromUtf8("До выключения"), 100).isEmpty(),
                             30000);
    // The minute is used up: the computer is switched off, nothing left in the file.
    QVERIFY(trial->waitForFinished(120000));
    QCOMPARE(trial->exitCode(), 0);
    const QString errors = QString::fromUtf8(trial->readAllStandardError());
    QVERIFY2(errors.split(QLatin1Char('\n')).contains(QStringLiteral("morvaline-trial: shutdown")),
             qPrintable(errors));
    QCOMPARE(ReadFile(home.settingsFile()).split('\n').value(6), QByteArray("\"0\"\r"));
}

void TestTrial::parentLeavesWithThePassword() {
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        QSKIP("needs an X display");
    TrialHome home;
    home.writeSettings("PARENT");
    auto trial = home.start();
    const QString main = WaitForWindow(QString::fromUtf8("До выключения"));
    QVERIFY(!main.isEmpty());
    // Three tabs on from "Выключить Комп." is the password box.
    Keys(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")});
    Type(QStringLiteral("parent"));
    Screenshot(QStringLiteral("parent-password-typed"));
    Keys(main, {QStringLiteral("Tab"), QStringLiteral("space")});
    QVERIFY(trial->waitForFinished(60000));
    QCOMPARE(trial->exitStatus(), QProcess::NormalExit);
    QCOMPARE(trial->exitCode(), 0);
    const QString errors = QString::fromUtf8(trial->readAllStandardError());
    QVERIFY2(!errors.contains(QStringLiteral("shutdown")), qPrintable(errors));
}

void TestTrial::clockChangeIsUndoneWithANotice() {
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        QSKIP("needs an X display");
    QVERIFY2(!FakeTimeLibrary().isEmpty(), "libfaketime is needed (package faketime)");
    TrialHome home;
    home.writeSettings("PARENT");
    const QString stamp = home.dir.filePath(QStringLiteral("faketime"));
    const auto setOffset = [&stamp](const QByteArray& offset) {
        QFile f(stamp);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(offset + "\n");
    };
    setOffset("+0");
    auto trial = home.start(1, stamp);
    const QString main = WaitForWindow(QString::fromUtf8("До выключения"), 30000);
    QVERIFY(!main.isEmpty());
    // The clock guard has looked at the clock once the caption shows the time.
    QTRY_VERIFY_WITH_TIMEOUT(OffCounter(main) >= 0, 30000);

    // The child moves the clock a minute on.
    setOffset("+60");
    QStringList notices;
    QElapsedTimer timer;
    timer.start();
    while (notices.isEmpty() && timer.elapsed() < 60000) {
        const QString ids = Run(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(trial->processId())});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The notice window has no title at all.
            if (Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).isEmpty())
                notices << id;
        }
        QTest::qWait(100);
    }
    QVERIFY(!notices.isEmpty());
    Screenshot(QStringLiteral("clock-notice"));
    Stop(*trial);
    const QString errors = QString::fromUtf8(trial->readAllStandardError());
    QVERIFY2(errors.contains(QRegularExpression(QStringLiteral(
                 "morvaline-trial: set time \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))),
             qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("morvaline-trial: beep")), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestTrial)
#include "tst_trial.moc"
