#include "support/fakeclock.h"
#include "support/privatebus.h"
#include "system/linuxclocksetter.h"
#include "system/logind.h"
#include "system/systemcontrol.h"
#include "system/xdgautostart.h"
#include "timerules/clockguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline;
using namespace morvaline::test;

class TestLinuxBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void powerRequests_data();
    void powerRequests();
    void threeRefusalsThenOneForced();
    void noServiceIsARefusal();
    void setTime_data();
    void setTime();
    void refusedSetTimeReachesTheClockGuard();
    void autoStart_data();
    void autoStart();
    // The parent's watcher at the parent's logins: on writes a valid entry for `program
    // --watch`, off removes it, and a folder that cannot be written is a failure.
    void watchAutoStart();

private:
    // Made once in initTestCase, so every test shares one private daemon; only the services on it
    // change.
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<FakeSystemServices> services_;
    // Starts as an unconnected default connection and is replaced by a real one in initTestCase.
    QDBusConnection client_{QString()};
};

void TestLinuxBackend::initTestCase() {
    // Make sure nothing could fall back to the machine's own buses.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    // If the daemon fails to start, the QVERIFY2 below fails initTestCase and no test in this
    // class runs.
    bus_ = std::make_unique<PrivateBus>();
    QVERIFY2(bus_->started(), "dbus-daemon did not start");
    client_ = bus_->connect(QStringLiteral("client"));
    QVERIFY(client_.isConnected());
}

void TestLinuxBackend::init() {
    // The services are rebuilt per test, so refusal counts and recorded calls from one test never
    // leak into the next.
    services_ = std::make_unique<FakeSystemServices>(*bus_);
}
void TestLinuxBackend::cleanup() {
    // Dropping the services takes their names off the bus before the next init puts new ones
    // there.
    services_.reset();
}

// Each row gives the request kind, the logind generation the fake imitates, and the exact method
// calls logind must record.
void TestLinuxBackend::powerRequests_data() {
    QTest::addColumn<QString>("request");
    // The row names tie PowerOffWithFlags(16) to skipping inhibitors; without that flag the forced
    // request falls back to flags 0, and without the flags method it falls back to plain
    // PowerOff(false).
    QTest::addColumn<int>("logindAge");  // 0: 256 and later, 1: without the skip flag, 2: older
    QTest::addColumn<QStringList>("calls");
    // clang-format off
    QTest::newRow("shutdown") << "shutdown" << 0 << QStringList{"PowerOff(false)"};
    QTest::newRow("restart") << "restart" << 0 << QStringList{"Reboot(false)"};
    QTest::newRow("forced: inhibitors skipped") << "forced" << 0 << QStringList{"PowerOffWithFlags(16)"};
    QTest::newRow("forced, logind without the skip flag") << "forced" << 1 << QStringList{"PowerOffWithFlags(0)"};
    QTest::newRow("forced, logind without flags") << "forced" << 2 << QStringList{"PowerOff(false)"};
    // clang-format on
}

void TestLinuxBackend::powerRequests() {
    QFETCH(QString, request);
    QFETCH(int, logindAge);
    QFETCH(QStringList, calls);
    // Age 0 gives both features, age 1 only the flags method, and age 2 neither, which yields the
    // three forced-request rows.
    services_->login->knowsSkipInhibitors = logindAge == 0;
    services_->login->withFlagsMethod = logindAge < 2;
    sys::Logind power(client_);
    bool accepted = false;
    if (request == QLatin1String("shutdown"))
        accepted = power.requestShutdown();
    else if (request == QLatin1String("restart"))
        accepted = power.requestRestart();
    else
        accepted = power.requestForcedShutdown();
    // Every row expects acceptance, because the fake refuses nothing unless told to.
    QVERIFY(accepted);
    // Recorded without " interactive-auth": the guard never asks for a password.
    QCOMPARE(services_->login->recorder.calls(), calls);
}

// With three queued refusals, ShutDownComputer asks three times for a normal power-off, then once
// with flag 16, and it beeps once before that forced request.
void TestLinuxBackend::threeRefusalsThenOneForced() {
    services_->login->recorder.setRefusals(3);
    sys::Logind power(client_);
    FakeBeeper beeper;
    int unloads = 0;
    sys::ShutDownComputer(
        power, beeper, [&] { ++unloads; }, [] { QCoreApplication::processEvents(); });
    QCOMPARE(services_->login->recorder.calls(),
             (QStringList{"PowerOff(false)", "PowerOff(false)", "PowerOff(false)",
                          "PowerOffWithFlags(16)"}));
    QCOMPARE(beeper.beeps, 1);
    QCOMPARE(unloads, 1);
}

// With the services gone, nothing answers on the bus, and both the power requests and the clock
// setter must report failure instead of hanging or claiming success.
void TestLinuxBackend::noServiceIsARefusal() {
    services_.reset();
    sys::Logind power(client_);
    QVERIFY(!power.requestShutdown());
    QVERIFY(!power.requestForcedShutdown());
    // The direct setter refuses here, so timedated is the only path left, and it is absent.
    sys::LinuxClockSetter setter(client_, [](qint64) { return false; });
    QVERIFY(!setter.setWallMs(1765550000000));
}

// The direct setter's result decides whether timedated is asked at all.
void TestLinuxBackend::setTime_data() {
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QStringList>("calls");
    // clang-format off
    QTest::newRow("no right to set it directly: timedated") << false << QStringList{"SetTime(1765550000123000, false, false)"};
    QTest::newRow("set directly") << true << QStringList();
    // clang-format on
}

void TestLinuxBackend::setTime() {
    QFETCH(bool, direct);
    QFETCH(QStringList, calls);
    QList<qint64> directCalls;
    sys::LinuxClockSetter setter(client_, [&](qint64 ms) {
        directCalls << ms;
        return direct;
    });
    // Success is expected in both rows: directly in one, through timedated in the other.
    QVERIFY(setter.setWallMs(1765550000123));
    // The direct setter is always tried first, and exactly once, with the milliseconds unchanged.
    QCOMPARE(directCalls, QList<qint64>{1765550000123});
    QCOMPARE(services_->timedate->recorder.calls(), calls);
}

// Both ways of setting the clock refuse: the direct setter returns false, and timedated refuses up
// to 100 times.
void TestLinuxBackend::refusedSetTimeReachesTheClockGuard() {
    services_->timedate->recorder.setRefusals(100);
    FakeClock clock;
    FakeBeeper beeper;
    sys::LinuxClockSetter setter(client_, [](qint64) { return false; });
    QStringList notices;
    ClockGuard guard(clock, setter, beeper, [&](const QString& n) { notices << n; });
    // The first tick records the starting time; the 120000 ms jump before the second tick is what
    // the guard must catch.
    guard.ClockGuardTick(false, true);
    clock.advance(100);
    clock.jump(120000);
    guard.ClockGuardTick(false, true);
    clock.advance(100);
    guard.ClockGuardTick(false, true);
    // The guard tries timedated only once and does not retry on the third tick, after the jump was
    // already handled.
    QCOMPARE(services_->timedate->recorder.calls().size(), 1);
    // Exactly one notice is expected: the time-notice head followed by the text for a restore that
    // failed.
    QCOMPARE(notices, QStringList{NoticeHead(kTimeNotice) + kTimeNotRestored});
    QVERIFY(notices.first().endsWith(QString::fromUtf8("Восстановить время не удалось.")));
}

// Each row is a folder name holding a character that desktop entries treat specially, and the Exec
// line expected for it, with <dir> standing for the temporary folder.
void TestLinuxBackend::autoStart_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exec");
    // clang-format off
    QTest::newRow("plain") << "plain" << "Exec=<dir>/plain/morvaline";
    QTest::newRow("a blank") << "my apps" << "Exec=\"<dir>/my apps/morvaline\"";
    QTest::newRow("percent") << "100%" << "Exec=<dir>/100%%/morvaline";
    QTest::newRow("a field code's look") << "a%f b" << "Exec=\"<dir>/a%%f b/morvaline\"";
    // For example, the quote in say "hi" becomes \" in the quoted argument and then \\" in the
    // file line.
    QTest::newRow("double quote") << "say \"hi\"" << "Exec=\"<dir>/say \\\\\"hi\\\\\"/morvaline\"";
    QTest::newRow("backquote") << "a`id`" << "Exec=\"<dir>/a\\\\`id\\\\`/morvaline\"";
    QTest::newRow("dollar") << "$HOME" << "Exec=\"<dir>/\\\\$HOME/morvaline\"";
    QTest::newRow("backslash") << "back\\slash" << "Exec=\"<dir>/back\\\\\\\\slash/morvaline\"";
    QTest::newRow("single quote") << "it's" << "Exec=\"<dir>/it's/morvaline\"";
    // An empty expectation means no Exec line is compared; the entry must still validate, and it
    // is still launched.
    QTest::newRow("shell words") << "a;b&c|d<e>f~g*h?i#j(k)" << "";
    QTest::newRow("a tab") << "a\tb" << "Exec=\"<dir>/a\\tb/morvaline\"";
    QTest::newRow("everything") << "%% \"`$\\'%" << "";
    // clang-format on
}

// The entry written for a program whose path holds a reserved character names that very
// program when a desktop reads it back (GLib, as GNOME reads it), and starts it.
void TestLinuxBackend::autoStart() {
    QFETCH(QString, folder);
    QFETCH(QString, exec);
    QTemporaryDir dir;
    const QString program = dir.filePath(folder + QStringLiteral("/morvaline"));
    const QString started = dir.filePath(QStringLiteral("started"));
    QVERIFY(QDir().mkpath(dir.filePath(folder)));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its own path to a temporary file and renames it into place, so the
        // record appears whole and the wait below never reads a half-written file.
        script.write(
            "#!/bin/sh\nprintf '%s' \"$0\" > \"$MORVALINE_STARTED.tmp\" && mv "
            "\"$MORVALINE_STARTED.tmp\" \"$MORVALINE_STARTED\"\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    const QString path = dir.filePath(QStringLiteral("autostart/morvaline.desktop"));
    sys::XdgAutoStart autoStart(path);
    const auto read = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))
                                           : QStringList();
    };

    // Turning the entry on must create the missing autostart folder and write a visible
    // application entry.
    QVERIFY(autoStart.write(true, program));
    QStringList lines = read();
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Hidden=false")));
    // The temporary folder's path is only known at run time, so it is put in place of <dir> here.
    if (!exec.isEmpty()) {
        exec.replace(QStringLiteral("<dir>"), dir.path());
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(u'|')));
    }

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY(validate.waitForFinished(30000));
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

    QProcess launch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVALINE_STARTED"), started);
    launch.setProcessEnvironment(env);
    launch.start(QStringLiteral(MORVALINE_LAUNCH_ENTRY), {path});
    QVERIFY(launch.waitForFinished(30000));
    QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
    const QStringList answer = QString::fromUtf8(launch.readAllStandardOutput()).split(u'\n');
    QCOMPARE(answer.value(0), program);
    // GLib looks the program up before it expands "%%", so it declines such a path; every
    // other one it starts.
    QCOMPARE(answer.value(1),
             folder.contains(u'%') ? QStringLiteral("declined") : QStringLiteral("launched"));
    // Only a launched program leaves a record, and the record must show that exactly this program
    // was started.
    if (answer.value(1) == QStringLiteral("launched")) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 30000);
        QFile record(started);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(record.readAll()), program);
    }

    // Turning the entry off keeps the file but hides it and empties Exec.
    QVERIFY(autoStart.write(false, program));
    lines = read();
    QVERIFY(lines.contains(QStringLiteral("Exec=")));
    QVERIFY(lines.contains(QStringLiteral("Hidden=true")));
    // No temporary or backup file may be left beside the entry; QDir::Hidden also lists dot files.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("morvaline.desktop")});
}

// Unlike the child's entry, the watcher's entry is deleted when it is turned off.
void TestLinuxBackend::watchAutoStart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autostart/morvaline-parent-watch.desktop"));
    const QString program = dir.filePath(QStringLiteral("a parent's bin/morvaline-parent"));
    QVERIFY(!sys::WatchAutoStartOn(path));
    QVERIFY(sys::WriteWatchAutoStart(true, program, path));
    QVERIFY(sys::WatchAutoStartOn(path));
    QFile entry(path);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("Exec=\"%1\" --watch").arg(program)),
             qPrintable(lines.join(u'|')));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY(validate.waitForFinished(30000));
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

    QVERIFY(sys::WriteWatchAutoStart(false, program, path));
    QVERIFY(!QFile::exists(path));
    // Turning off an entry that is already off still counts as success.
    QVERIFY(sys::WriteWatchAutoStart(false, program, path));  // already off

    // A plain file where the folder should be: nothing can be written there.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    // The parent path is a file, so the folder cannot be created and the write must fail.
    QVERIFY(!sys::WriteWatchAutoStart(true, program, blocked + QStringLiteral("/entry.desktop")));
}

// Runs without a GUI; the tests need only the event loop and D-Bus.
QTEST_GUILESS_MAIN(TestLinuxBackend)
#include "tst_linuxbackend.moc"
