// Many random days of a child, a parent and a computer, driven through the real objects on
// the fake platform. After every step the promises a parent relies on are checked.
//
//   SIM_SEEDS=N   how many seeds to run (default 8, 60 days each)
//   SIM_SEED=S    replay one seed (name the row too: tst_simulation "days:with a week file")
//   SIM_DAYS=D    days per seed
//
// With MORVALINE_TEST_RULES=service the guard service keeps the rules, started with each boot of
// the computer, and the windows are its clients.
#include "app/wiring.h"
#include "guard/localguard.h"
#include "settings/settingsstore.h"
#include "support/fakeplatform.h"
#include "support/servicerig.h"
#include "support/windowparts.h"
#include "timerules/playaccount.h"
#include "ui/common/context.h"
#include "ui/common/filteredlineedit.h"
#include "ui/mainwindow/form1.h"
#include "ui/playwindow/form3.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <random>

using namespace morvaline;
using namespace morvaline::test;
using morvaline::ui::Form1;

namespace {

const QString kParent = QStringLiteral("PARENT7");

struct Failure {
    QString what;
};

// One seed's world: the computer (fake platform and settings folder) and the guard running
// on it, started and ended again and again.
class World {
public:
    // `withWeek`: the parent also wrote a week file, some weekdays with rules of their own.
    World(quint32 seed, const QString& folder, bool withWeek = false)
        : rng_(seed), folder_(folder), withWeek_(withWeek) {
        // Any season: some runs cross the switches to and from summer time.
        fake_.clock.setLocal(QDateTime(QDate(2026, 1, 1).addDays(pick(0, 364)), QTime(8, 0)));
        expectedWall_ = fake_.clock.wall;
        const int from = pick(6 * 60, 16 * 60);  // minutes
        const int to = pick(from + 30, 23 * 60 + 59);
        const int duration = pick(1, std::min(to - from, 90));
        fromMinutes_ = from;
        toMinutes_ = to;
        durationSeconds_ = duration * 60;
        lock_ = pick(0, 1) == 1;
        SettingsStore store;
        store.EnsureSettingsFile(folder_);
        store.LoadSettings();
        store.table[Password] = kParent;
        store.table[AllowedFrom] = hhmm(from);
        store.table[AllowedTo] = hhmm(to);
        store.table[DailyDuration] = hhmm(duration);
        store.table[ClockLock] = SwitchText(lock_);
        store.SaveSettings();
        if (withWeek_)
            writeWeek();
    }

    // How much of each kind happened, to see that the days were eventful.
    std::map<QString, int> stats;

    // Every state the settings file passed through, as a digest: the same seed must leave the
    // same files behind, whatever is built beneath the windows.
    QByteArray filesDigest() const { return files_.result().toHex(); }

    void runDays(int days) {
        const QDate last = fake_.clock.localNow().date().addDays(days);
        while (fake_.clock.localNow().date() < last) {
            // The computer is off for a while, then started, mostly when play is allowed.
            advance(qint64(pick(10, 3 * 60)) * 60 * 1000);
            const QDateTime now = fake_.clock.localNow();
            const int minute = now.time().hour() * 60 + now.time().minute();
            const Day day = dayOf(now.date());
            if (!day.intervals.isEmpty() && !inside(day, minute * 60) && pick(0, 9) < 7) {
                const auto [from, to] =
                    day.intervals[withWeek_ ? pick(0, int(day.intervals.size()) - 1) : 0];
                const int target = pick(from + 1, to - 1);
                const QDate day = minute < target ? now.date() : now.date().addDays(1);
                advance(now.msecsTo(QDateTime(day, QTime(target / 60, target % 60))));
            }
            session();
        }
    }

private:
    // A day's rule by the world's own reckoning: minutes of the day, play strictly inside.
    struct Day {
        int durationSeconds = 0;
        QList<std::pair<int, int>> intervals;
    };
    Day dayOf(const QDate& date) const {
        if (const auto& own = week_.at(std::size_t(date.dayOfWeek() - 1)))
            return *own;
        return Day{durationSeconds_, {{fromMinutes_, toMinutes_}}};
    }
    static bool inside(const Day& day, int second) {
        for (const auto& [from, to] : day.intervals) {
            if (second > from * 60 && second < to * 60)
                return true;
        }
        return false;
    }
    void writeWeek() {
        static const char* const names[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
        QByteArray file;
        for (int d = 0; d < 7; ++d) {
            if (pick(0, 9) < 4)
                continue;  // the settings' day
            Day day;
            if (pick(0, 5) > 0) {
                int at = pick(6 * 60, 10 * 60);
                for (int n = pick(1, 4); n > 0; --n) {
                    const int from = at + pick(0, 120);
                    const int to = from + pick(10, 180);
                    if (to > 23 * 60 + 59)
                        break;
                    day.intervals.append({from, to});
                    at = to + pick(0, 60);
                }
                if (!day.intervals.isEmpty())
                    day.durationSeconds = pick(1, 90) * 60;
            }
            file += QByteArray("[") + names[d] + "]\nduration = \"" +
                    hhmm(day.durationSeconds / 60).toLatin1() + "\"\n";
            if (!day.intervals.isEmpty()) {
                QStringList texts;
                for (const auto& [from, to] : day.intervals)
                    texts << QStringLiteral("\"%1-%2\"").arg(hhmm(from), hhmm(to));
                file += "intervals = [" + texts.join(u", ").toLatin1() + "]\n";
            }
            week_.at(std::size_t(d)) = day;
        }
        QFile out(QDir(folder_).filePath(QString::fromLatin1(kWeekFileName)));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            fail(QStringLiteral("the week file cannot be written"));
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    static QString hhmm(int minutes) {
        return QStringLiteral("%1.%2")
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    void fail(const QString& what) { throw Failure{what}; }

    // The settings in force in memory: the window's own, or the service's.
    SettingsTable& table() {
        return rig_ ? rig_->store().table
                    : static_cast<guard::LocalGuard&>(*ctx_->rules).store().table;
    }

    // Time passing for the whole computer; the world keeps where the clock should stand.
    void advance(qint64 ms) {
        fake_.clock.advance(ms);
        expectedWall_ += ms;
    }
    void suspend(qint64 ms) {
        if (rig_)
            rig_->prepareForSleep(true);
        fake_.clock.suspend(ms);
        if (rig_)
            rig_->prepareForSleep(false);
        expectedWall_ += ms;
    }
    // The child sets the clock. The change stands unless a running guard with the lock on has
    // looked at the clock since it started.
    void jump(qint64 ms) {
        fake_.clock.jump(ms);
        // The service looks at the clock from the boot on, and is told of each change.
        const bool watched = lock_ && (rig_ || guardTicks_ > 0);
        if (rig_)
            Q_EMIT fake_.clockChanges.clockSet();
        if (!watched)
            expectedWall_ += ms;
        ++stats[watched ? QStringLiteral("clock changes undone")
                        : QStringLiteral("clock changes unwatched")];
        allowedSets_ = lock_ ? 1 : 0;
        requiredSets_ = watched ? 1 : 0;
    }

    QString fileSlot(int slot) {
        SettingsStore store;
        if (!store.EnsureSettingsFile(folder_) || !store.LoadSettings())
            fail(QStringLiteral("the settings file cannot be read"));
        return store.table[slot];
    }

    void recordFile() {
        QFile file(QDir(folder_).filePath(QString::fromLatin1(kSettingsFileName)));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (bytes == lastFile_)
            return;
        lastFile_ = bytes;
        files_.addData(bytes);
    }

    // The checks made after every step.
    void checkInvariants() {
        recordFile();
        if (fileSlot(Password) != kParent)
            fail(QStringLiteral("the file's password is no longer the parent's"));
        for (const auto& [epoch, played] : played_) {
            // Under a second of each program run's last period is not counted (the file keeps
            // whole seconds), and the last tick may come a quarter second late.
            const double allowed =
                accountSeconds_[epoch] + lost_[epoch] + runsWithPlay_[epoch] + 1.0;
            if (played > allowed)
                fail(QStringLiteral("account %1 (%2): played %3 s, allowed %4 s")
                         .arg(epoch)
                         .arg(accountDay_.toString(Qt::ISODate))
                         .arg(played)
                         .arg(allowed));
        }
        const int sets = int(fake_.clock.setCalls.size()) - setsSeen_;
        setsSeen_ += sets;
        if (sets > allowedSets_)
            fail(QStringLiteral("the clock was set %1 times without tampering").arg(sets));
        if (sets < requiredSets_)
            fail(QStringLiteral("a change of the clock was not undone"));
        allowedSets_ = requiredSets_ = 0;
        if (fake_.clock.wall != expectedWall_)
            fail(
                QStringLiteral("the clock shows %1, it should show %2")
                    .arg(
                        QDateTime::fromMSecsSinceEpoch(fake_.clock.wall)
                            .toString(Qt::ISODateWithMs),
                        QDateTime::fromMSecsSinceEpoch(expectedWall_).toString(Qt::ISODateWithMs)));
    }

    // Time passing in the running guard, timers stepped as the event loop would.
    void pass(int ms) {
        for (int t = 0; t < ms && running(); t += 250) {
            const bool playing = form1_->form3() && form1_->form3()->playing();
            const QDate day = fake_.clock.localNow().date();
            advance(250);
            // The service's own look at each midnight.
            if (rig_ && fake_.clock.localNow().date() != day)
                rig_->look();
            if (playing) {
                played_[epoch_] += 0.25;
                form1_->form3()->Timer1_Tick();
            }
            // The service's save timer, on the simulated clock: due a minute after the last
            // save, at once when more time passed unseen.
            if (!rig_ || !playing) {
                serviceSavedAt_ = fake_.clock.mono;
            } else if (fake_.clock.mono - serviceSavedAt_ >= PlayAccount::kSaveEveryMs) {
                rig_->saveRunningPeriods();
                serviceSavedAt_ = fake_.clock.mono;
            }
            if (!running())
                break;
            if ((fake_.clock.mono / 250) % 4 == 0) {
                form1_->ShowTimeTick();
                ++guardTicks_;
                if (tmrOff_->isActive())
                    form1_->OffTick();
            }
            QCoreApplication::processEvents();
        }
    }

    bool running() const { return form1_ && fake_.power.calls.isEmpty() && ended_.isEmpty(); }

    void start() {
        fake_.power.calls.clear();
        ended_.clear();
        if (TestingWithService()) {
            // A boot: the service starts before the session.
            rig_ = std::make_unique<ServiceRig>(folder_, fake_.platform(folder_));
            ctx_ = std::make_unique<GuardContext>(fake_.platform(folder_),
                                                  rig_->client(fake_.platform(folder_)));
        } else {
            ctx_ = std::make_unique<GuardContext>(fake_.platform(folder_), RulesInThisProcess());
        }
        ctx_->endProgram = [this](int status) { ended_ << status; };
        ctx_->processEvents = [] {};
        if (!ctx_->rules->load())
            fail(QStringLiteral("the guard could not load its settings"));
        form1_ = std::make_unique<Form1>(*ctx_);
        playedThisRun_ = false;
        guardTicks_ = 0;
        form1_->Form_Load();
        form1_->show();
        tmrOff_ = Part<QTimer>(form1_.get(), "tmrOff");
        // The world steps the windows' timers itself, on its own clock; the real ones would
        // add ticks as the machine's speed happens to allow, and the days would not repeat.
        constexpr int kNever = 24 * 3600 * 1000;
        for (QTimer* timer : {tmrOff_, Part<QTimer>(form1_.get(), "tmrShowTime"),
                              Part<QTimer>(form1_->form3(), "Timer1")})
            timer->setInterval(kNever);
        accessAsked();
    }

    // The guard has just asked whether play is allowed. On a day other than the one of the
    // open account (a day seen again after the clock was moved back with the lock off counts
    // too) a new account opens, with the whole daily duration.
    void accessAsked() {
        const QDate today = fake_.clock.localNow().date();
        if (today == accountDay_)
            return;
        accountDay_ = today;
        ++epoch_;
        accountSeconds_[epoch_] = dayOf(today).durationSeconds;
        if (table()[RemainingToday] != QString::number(accountSeconds_[epoch_]))
            fail(QStringLiteral("the account of %1 opened with %2 s, not %3 s")
                     .arg(today.toString(Qt::ISODate), table()[RemainingToday])
                     .arg(accountSeconds_[epoch_]));
    }

    // Whether play must be allowed now by the world's own reckoning: inside the interval it set
    // (both ends excluded) and clearly time left (a second of each run is not counted; power
    // cuts give some back).
    bool mayPlay() {
        const QTime now = fake_.clock.localNow().time();
        const int s = now.hour() * 3600 + now.minute() * 60 + now.second();
        return inside(dayOf(fake_.clock.localNow().date()), s) &&
               accountSeconds_[epoch_] - played_[epoch_] >= 3;
    }
    bool outsideInterval() {
        const QTime now = fake_.clock.localNow().time();
        const int s = now.hour() * 3600 + now.minute() * 60 + now.second();
        return !inside(dayOf(fake_.clock.localNow().date()), s);
    }

    // The computer goes off: shut down (the service, stopped, saves a running period) or
    // its power cut (nothing is saved).
    enum class Off { ShutDown, PowerCut };
    void stop(Off how = Off::ShutDown) {
        form1_.reset();
        ctx_.reset();
        if (rig_ && how == Off::ShutDown)
            rig_->saveRunningPeriods();
        rig_.reset();
        QCoreApplication::processEvents();
    }

    void session() {
        start();
        checkInvariants();
        for (int step = 0; step < 40 && running(); ++step) {
            const int action = pick(0, 99);
            if (trace_)
                qInfo("%s action %d played %.2f account %d remaining %s playing %d",
                      qPrintable(fake_.clock.localNow().toString(Qt::ISODate)), action,
                      played_[epoch_], epoch_, qPrintable(table()[RemainingToday]),
                      int(form1_->form3()->playing()));
            if (action < 25) {
                pass(pick(1, 600) * 1000);
            } else if (action < 50) {
                if (!form1_->isVisible())
                    continue;  // "Старт" is on the main window, hidden during play
                const bool wasPlaying = form1_->form3()->playing();
                const bool outside = outsideInterval();
                form1_->cmdStartStop_Click();
                accessAsked();
                const bool must = mayPlay();
                if (!wasPlaying && form1_->form3()->playing()) {
                    ++stats[QStringLiteral("play periods")];
                    if (!playedThisRun_) {
                        playedThisRun_ = true;
                        ++runsWithPlay_[epoch_];
                    }
                    if (outside)
                        fail(QStringLiteral("play started at %1, outside the day's intervals")
                                 .arg(fake_.clock.localNow().toString(Qt::ISODate)));
                } else if (!wasPlaying && must) {
                    fail(QStringLiteral("play refused at %1 with %2 s of %3 s played")
                             .arg(fake_.clock.localNow().time().toString())
                             .arg(played_[epoch_])
                             .arg(accountSeconds_[epoch_]));
                }
            } else if (action < 60) {
                if (form1_->form3()->playing()) {
                    ++stats[QStringLiteral("pauses")];
                    if (pick(0, 1))
                        form1_->form3()->showNormal();
                    else
                        form1_->form3()->close();
                    QCoreApplication::processEvents();
                }
            } else if (action < 67) {
                // The child moves the clock.
                static const qint64 jumps[] = {15'000,     -5'000,      3'600'000,       -3'600'000,
                                               86'400'000, -86'400'000, 7 * 86'400'000LL};
                jump(jumps[pick(0, 6)]);
                pass(1000);
            } else if (action < 71) {
                ++stats[QStringLiteral("suspends")];
                suspend(qint64(pick(1, 600)) * 60 * 1000);
                pass(1000);
            } else if (action < 78) {
                // Hovering over the panel or "Старт" asks for access (and may roll the day).
                if (!form1_->isVisible())
                    continue;
                form1_->RefreshPanel(0);
                accessAsked();
            } else if (action < 80) {
                if (!form1_->isVisible())
                    continue;
                Parts(*form1_).txtPass->setText(kParent);
                form1_->cmdEingang_Click();
            } else if (action < 83) {
                // The desktop session ends: SIGTERM.
                ++stats[QStringLiteral("session ends")];
                form1_->Terminate();
                stop();
            } else if (action < 87) {
                // Power cut: nothing is saved; what was not on disk yet is lost to the count.
                ++stats[QStringLiteral("power cuts")];
                if (form1_->form3()->playing()) {
                    ++stats[QStringLiteral("power cuts in play")];
                    const double onDisk = fileSlot(RemainingToday).toDouble();
                    const double inMemory = table()[RemainingToday].toDouble();
                    const double lost = std::max(0.0, onDisk - inMemory);
                    if (lost > 61)
                        fail(QStringLiteral("a power cut lost %1 s of play").arg(lost));
                    lost_[epoch_] += lost;
                }
                stop(Off::PowerCut);
            } else if (action < 91) {
                // Midnight or a daylight-saving switch comes along.
                const QDateTime now = fake_.clock.localNow();
                const qint64 toMidnight =
                    now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) - 2000;
                // Not while the start deadline counts: hours do not pass unticked in front of a
                // running guard, which would have ended the session long before.
                if (toMidnight > 0 && toMidnight < 3 * 3600 * 1000 && !tmrOff_->isActive()) {
                    ++stats[QStringLiteral("midnights")];
                    advance(toMidnight);
                }
                pass(5000);
            } else {
                pass(pick(1, 20) * 1000);
            }
            if (ctx_)
                checkInvariants();
            if (!ctx_)
                break;
        }
        // The guard ends the session one way or another.
        if (ctx_) {
            while (running())
                pass(60 * 1000);
            ++stats[fake_.power.calls.isEmpty() ? QStringLiteral("parent left")
                                                : QStringLiteral("shutdowns")];
            stop();
        }
        checkInvariants();
    }

    std::mt19937 rng_;
    QString folder_;
    FakePlatform fake_;
    std::unique_ptr<ServiceRig> rig_;
    std::unique_ptr<GuardContext> ctx_;
    std::unique_ptr<Form1> form1_;
    QTimer* tmrOff_ = nullptr;
    qint64 serviceSavedAt_ = 0;  // the service's last save of a running period
    QList<int> ended_;
    const bool withWeek_ = false;
    std::array<std::optional<Day>, 7> week_;
    std::map<int, int> accountSeconds_;  // what each account opened with
    int durationSeconds_ = 0;
    int fromMinutes_ = 0;
    int toMinutes_ = 0;
    bool lock_ = true;
    int setsSeen_ = 0;
    int allowedSets_ = 0;   // in this step
    int requiredSets_ = 0;  // in this step
    int epoch_ = 0;
    QDate accountDay_;
    qint64 expectedWall_ = 0;
    int guardTicks_ = 0;  // clock looks of the running guard since its start
    std::map<int, double> played_;
    std::map<int, double> lost_;
    std::map<int, int> runsWithPlay_;
    bool playedThisRun_ = false;
    const bool trace_ = qEnvironmentVariableIsSet("SIM_TRACE");
    QCryptographicHash files_{QCryptographicHash::Sha256};
    QByteArray lastFile_;
};

// The states each seed's settings file went through in 60 days (a digest's first 16 hex
// digits), as the guard wrote them before the week file came: without one, the files stay the
// same byte for byte.
// clang-format off
const std::map<quint32, QByteArray> kFilesInProcess = {
    {1000, "d968095dc38fb5df"}, {1001, "c781164dae9ee445"}, {1002, "e915b7ce2dfa5058"},
    {1003, "0aaba392745ceb1a"}, {1004, "c363e611d749ceef"}, {1005, "2d13a14e40c30dbb"},
    {1006, "047dc4bdd8f088a0"}, {1007, "66487fc58e91dfe0"}};
const std::map<quint32, QByteArray> kFilesWithService = {
    {1000, "c5295abd8a2e5cf8"}, {1001, "975dce1e58ff620c"}, {1002, "4980ce388513b299"},
    {1003, "b213d79d213c8559"}, {1004, "b668b2e56d51877d"}, {1005, "fa998f631a138da1"},
    {1006, "79a2a2e2ce97a64e"}, {1007, "867fe5797139cad3"}};
// clang-format on

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

}  // namespace

class TestSimulation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void days_data();
    void days();
};

void TestSimulation::days_data() {
    QTest::addColumn<bool>("withWeek");
    QTest::addColumn<quint32>("firstSeed");
    QTest::newRow("the settings' day") << false << 1000u;
    QTest::newRow("with a week file") << true << 2000u;
}

void TestSimulation::days() {
    QFETCH(bool, withWeek);
    QFETCH(quint32, firstSeed);
    const int days = EnvInt("SIM_DAYS", 60);
    QList<quint32> seeds;
    if (qEnvironmentVariableIsSet("SIM_SEED")) {
        seeds << quint32(EnvInt("SIM_SEED", 1));
    } else {
        for (int i = 0; i < EnvInt("SIM_SEEDS", 8); ++i)
            seeds << firstSeed + quint32(i);
    }
    std::map<QString, int> total;
    for (const quint32 seed : seeds) {
        // Memory-backed when possible: the guard flushes every save to disk.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        QTemporaryDir dir(base + QStringLiteral("/morvaline-sim-XXXXXX"));
        World world(seed, dir.path(), withWeek);
        try {
            world.runDays(days);
        } catch (const Failure& failure) {
            QFAIL(qPrintable(
                QStringLiteral("seed %1 (replay: SIM_SEED=%1): %2").arg(seed).arg(failure.what)));
        }
        QStringList counts;
        for (const auto& [what, n] : world.stats) {
            counts << QStringLiteral("%1 %2").arg(n).arg(what);
            total[what] += n;
        }
        const QByteArray files = world.filesDigest().left(16);
        qInfo("seed %u, %d days: %s; files %s", seed, days, qPrintable(counts.join(u", ")),
              files.constData());
        const auto& known = TestingWithService() ? kFilesWithService : kFilesInProcess;
        if (const auto it = known.find(seed); it != known.end() && days == 60 && !withWeek)
            QCOMPARE(files, it->second);
        // Days that tried every path: play, pauses, the guard ending sessions, the session
        // ending under it, power cuts in play.
        if (days >= 30) {
            for (const char* what : {"play periods", "pauses", "shutdowns", "session ends",
                                     "power cuts in play", "suspends"})
                QVERIFY2(world.stats[QString::fromLatin1(what)] > 0,
                         qPrintable(QStringLiteral("seed %1: no %2").arg(seed).arg(what)));
        }
    }
    // Over all seeds: changes of the clock both undone and let stand.
    if (seeds.size() >= 8 && days >= 30) {
        QVERIFY(total[QStringLiteral("clock changes undone")] > 0);
        QVERIFY(total[QStringLiteral("clock changes unwatched")] > 0);
    }
}

QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
