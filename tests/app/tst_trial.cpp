// Runs the real morvaline-trial executable as a person would start it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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

    void writeSettings(const QByteArray& password) {
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"" + password +
                "\"\r\n\"02.00\"\r\n\"00.00\"\r\n\"23.59\"\r\n\"JA\"\r\n\"01.01.99\"\r\n\"0\"\r\n"
                "\"JA\"\r\n");
    }

    // Starts the trial; `speed` above 1 runs its clocks that many times faster.
    std::unique_ptr<QProcess> start(int speed = 1) {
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
        process->setProcessEnvironment(env);
        process->start(kTrial, {});
        return process;
    }

    bool locked() const {
        return QFile::exists(dir.filePath(QStringLiteral("run/morvaline-trial.lock")));
    }
};

// The window titles on the X display, when there is one.
QString WindowTitles() {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(5000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

class TestTrial : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nobodyActsShutdownAfter200Seconds();
    void secondCopyEndsAtOnce();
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
    while (trial->state() == QProcess::Running && real.elapsed() < 60000) {
        if (windowed) {
            const auto match = counter.match(WindowTitles());
            if (match.hasMatch() &&
                (counters.isEmpty() || counters.last() != match.captured(1).toInt()))
                counters << match.captured(1).toInt();
        }
        trial->waitForFinished(200);
    }
    const qint64 fakeSeconds = real.elapsed() * kSpeed / 1000;
    const QString errors = QString::fromUtf8(trial->readAllStandardError());
    Stop(*trial);

    QCOMPARE(trial->exitStatus(), QProcess::NormalExit);
    QCOMPARE(trial->exitCode(), 0);
    QVERIFY2(errors.split(QLatin1Char('\n')).contains(QStringLiteral("morvaline-trial: shutdown")),
             qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("set time")), qPrintable(errors));
    QVERIFY2(fakeSeconds >= 195 && fakeSeconds <= 600, qPrintable(QString::number(fakeSeconds)));
    if (windowed) {
        QVERIFY2(counters.size() >= 3, qPrintable(QString::number(counters.size())));
        QVERIFY(counters.first() >= 180);
        QVERIFY(counters.last() <= 20);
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
    QTRY_VERIFY_WITH_TIMEOUT(home.locked(), 10000);

    QElapsedTimer timer;
    timer.start();
    auto second = home.start();
    QVERIFY(second->waitForFinished(5000));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    // A copy that died without cleaning up does not block the next start.
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    QVERIFY(home.locked());
    auto third = home.start();
    QVERIFY(third->waitForStarted());
    QVERIFY(!third->waitForFinished(1500));
    QCOMPARE(third->state(), QProcess::Running);
    Stop(*third);
    QCOMPARE(third->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestTrial)
#include "tst_trial.moc"
