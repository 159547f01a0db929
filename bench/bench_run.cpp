// Runs the trial guard beside a bare Qt window in the current X display and prints one table:
// CPU time per hour (waiting and playing), memory (PSS), start-up time, the clock guard's
// tick, an access check, a save, and the delay from a clock jump to its undoing.
//   bench_run TRIAL BARE CORE
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <algorithm>
#include <cstdio>

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// CPU seconds the process (all its threads) has used so far, to the nanosecond.
double CpuSeconds(qint64 pid) {
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

double PssKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression pss(QStringLiteral(R"(^Pss:\s+(\d+) kB)"),
                                        QRegularExpression::MultilineOption);
    return pss.match(QString::fromLatin1(f.readAll())).captured(1).toDouble();
}

// Other running programs that map Qt's GUI library: PSS splits shared pages among all of
// them, so a measurement beside them reads low.
int OtherQtPrograms(qint64 measured) {
    int count = 0;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == measured)
            continue;
        QFile maps(proc.filePath(entry + QStringLiteral("/maps")));
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Gui"))
            ++count;
    }
    return count;
}

// A home for one run of the trial: settings with a password, the whole day allowed.
struct Home {
    QTemporaryDir dir;
    Home() {
        QDir(dir.path()).mkpath(QStringLiteral("config/morvaline-trial"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
        QFile f(dir.filePath(QStringLiteral("config/morvaline-trial/rivirev.txt")));
        if (f.open(QIODevice::WriteOnly))
            f.write(
                "\"BENCH\"\r\n\"02.00\"\r\n\"00.00\"\r\n\"23.59\"\r\n\"JA\"\r\n\"01.01.99\"\r\n"
                "\"0\"\r\n\"JA\"\r\n");
    }
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        e.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return e;
    }
};

struct Started {
    std::unique_ptr<QProcess> process;
    QString window;
    double startupMs = 0;
};

Started Start(const QString& program, const QProcessEnvironment& env, const QString& title,
              const QStringList& args = {}) {
    Started s;
    s.process = std::make_unique<QProcess>();
    s.process->setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    s.process->start(program, args);
    s.process->waitForStarted();
    while (timer.elapsed() < 20000) {
        const QString ids =
            Run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(s.process->processId()), QStringLiteral("--name"), title});
        if (!ids.isEmpty()) {
            s.startupMs = timer.nsecsElapsed() / 1e6;
            s.window = ids.split(QLatin1Char('\n')).first();
            break;
        }
        QThread::msleep(2);
    }
    return s;
}

void Stop(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

int sharedWith = 0;

// CPU seconds per hour over a stretch of `seconds`, and the PSS at its end.
std::pair<double, double> Load(QProcess& p, int seconds) {
    QThread::sleep(2);
    const double before = CpuSeconds(p.processId());
    QThread::sleep(seconds);
    const double used = CpuSeconds(p.processId()) - before;
    sharedWith = std::max(sharedWith, OtherQtPrograms(p.processId()));
    return {used * 3600.0 / seconds, PssKiB(p.processId())};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if ((argc != 4 && argc != 5) || !qEnvironmentVariableIsSet("DISPLAY")) {
        std::fprintf(stderr, "usage: bench_run TRIAL BARE CORE [PARENT] (in an X display)\n");
        return 2;
    }
    const QString trial = QString::fromLocal8Bit(argv[1]);
    const QString bare = QString::fromLocal8Bit(argv[2]);
    const QString core = QString::fromLocal8Bit(argv[3]);
    // The parent's window runs in a parent's account, never as root: a command that starts it
    // so (run.sh gives one), split at blanks.
    const QStringList parentCommand =
        argc == 5 ? QString::fromLocal8Bit(argv[4]).split(QLatin1Char(' ')) : QStringList();
    const QString guardTitle = QString::fromUtf8("До выключения");
    constexpr int kSeconds = 30;

    // Start-up: process start to the window shown, median of nine.
    QList<double> guardStart, bareStart;
    for (int i = 0; i < 9; ++i) {
        Home home;
        Started g = Start(trial, home.env(), guardTitle);
        guardStart << g.startupMs;
        Stop(*g.process);
        Started b = Start(bare, QProcessEnvironment::systemEnvironment(), QStringLiteral("bare"));
        bareStart << b.startupMs;
        Stop(*b.process);
    }

    // Waiting in the main window, the bare window beside it, and a play period.
    double guardWaitCpu = 0, guardPss = 0, bareCpu = 0, barePss = 0, playCpu = 0, floorPss = 0;
    {
        Home home;
        Started g = Start(trial, home.env(), guardTitle);
        std::tie(guardWaitCpu, guardPss) = Load(*g.process, kSeconds);
        // "Старт": five tabs on from the power-off button that has the focus.
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), g.window});
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
             QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
             QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
        playCpu = Load(*g.process, kSeconds).first;
        Stop(*g.process);
        Started b = Start(bare, QProcessEnvironment::systemEnvironment(), QStringLiteral("bare"));
        std::tie(bareCpu, barePss) = Load(*b.process, kSeconds);
        Stop(*b.process);
        // Memory is compared with the same window showing the guard's panel text in the
        // guard's text box: text layout and fonts are the toolkit's floor for it.
        Started f = Start(bare, QProcessEnvironment::systemEnvironment(), QStringLiteral("bare"),
                          {QStringLiteral("--panel")});
        floorPss = Load(*f.process, kSeconds).second;
        Stop(*f.process);
    }

    // A clock jump to its undoing: the trial's own clock moved through its offset file, as
    // somebody setting the clock would move the machine's.
    QList<double> undo;
    {
        Home home;
        const QString clockFile = home.dir.filePath(QStringLiteral("run/morvaline-trial-clock"));
        const auto setOffset = [&clockFile](int seconds) {
            QFile f(clockFile);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(QByteArray::number(seconds * 1000LL) + "\n");
        };
        Started g = Start(trial, home.env(), guardTitle);
        QThread::sleep(1);
        for (int jump = 1; jump <= 7; ++jump) {
            g.process->readAllStandardError();
            QElapsedTimer timer;
            setOffset(jump * 60);
            timer.start();
            QByteArray err;
            while (!err.contains("set time") && timer.elapsed() < 5000) {
                g.process->waitForReadyRead(1);
                err += g.process->readAllStandardError();
            }
            if (err.contains("set time"))
                undo << timer.nsecsElapsed() / 1e6;
            QThread::msleep(700);
        }
        Stop(*g.process);
    }

    // The parent's window: start to shown, and its memory once it has tried the service (none
    // runs here: the window says so), beside the bare window.
    QList<double> parentStart, bareAgain;
    double parentPss = 0, bareAgainPss = 0;
    if (!parentCommand.isEmpty()) {
        const QString parentTitle = QString::fromUtf8("Morvaline для родителей");
        for (int i = 0; i < 9; ++i) {
            Home home;
            Started p = Start(parentCommand.first(), home.env(), parentTitle, parentCommand.mid(1));
            parentStart << p.startupMs;
            if (i == 0)
                parentPss = Load(*p.process, 5).second;
            Stop(*p.process);
            Started b =
                Start(bare, QProcessEnvironment::systemEnvironment(), QStringLiteral("bare"));
            bareAgain << b.startupMs;
            if (i == 0)
                bareAgainPss = Load(*b.process, 5).second;
            Stop(*b.process);
        }
    }

    const QString coreOut = Run(core, {});
    const auto value = [&coreOut](const char* key) {
        const QRegularExpression re(QStringLiteral("%1 ([0-9.]+)").arg(QLatin1String(key)));
        return re.match(coreOut).captured(1).toDouble();
    };
    const double tickNs = value("clock_guard_tick_ns");
    const double accessNs = value("check_access_ns");
    const double saveUs = value("save_settings_us");

    const auto row = [](const char* what, double guard, double base, const char* unit,
                        double target, bool ratio) {
        const double r = base > 0 ? guard / base : 0;
        const bool ok = ratio ? r <= target : (target <= 0 || guard <= target);
        if (ratio)
            std::printf("| %-42s | %10.2f %-4s | %10.2f %-4s | %5.2f | <= %.1fx | %-4s |\n", what,
                        guard, unit, base, unit, r, target, ok ? "ok" : "MISS");
        else if (target > 0)
            std::printf("| %-42s | %10.2f %-4s | %15s | %5s | <= %.0f %s | %-4s |\n", what, guard,
                        unit, "", "", target, unit, ok ? "ok" : "MISS");
        else
            std::printf("| %-42s | %10.2f %-4s | %15s | %5s | %7s | %-4s |\n", what, guard, unit,
                        "", "", "-", "");
    };
    std::printf("| %-42s | %15s | %15s | %5s | %7s | %-4s |\n", "measure", "guard", "bare window",
                "ratio", "target", "");
    std::printf("|%s|\n", QByteArray(102, '-').constData());
    row("CPU per hour, waiting in the main window", guardWaitCpu, bareCpu, "s", 0.5, true);
    row("CPU per hour, play period (taskbar count)", playCpu, bareCpu, "s", 1.3, true);
    row("memory (PSS), waiting (floor: with panel)", guardPss / 1024, floorPss / 1024, "MiB", 1.3,
        true);
    row("start to window shown (median of 9)", Median(guardStart), Median(bareStart), "ms", 1.5,
        true);
    row("one ClockGuardTick", tickNs / 1000.0, 0, "us", 2, false);
    row("one CheckAccess, no new day", accessNs / 1000.0, 0, "us", 0, false);
    row("clock jump to undone (median of 7)", Median(undo), 0, "ms", 10, false);
    row("one SaveSettings with the flush to disk", saveUs, 0, "us", 0, false);
    if (!parentCommand.isEmpty()) {
        row("parent's window shown (median of 9)", Median(parentStart), Median(bareAgain), "ms",
            3.0, true);
        row("parent's window: memory (PSS)", parentPss / 1024, bareAgainPss / 1024, "MiB", 3.0,
            true);
    }
    if (sharedWith > 0)
        std::printf(
            "note: %d other Qt program(s) ran beside the measurement; memory (PSS) reads "
            "low and its ratio is not comparable. Measure on a quiet machine.\n",
            sharedWith);
    return 0;
}
