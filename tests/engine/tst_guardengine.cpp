/*
 * Exercises GuardEngine through a Rig that writes one user's settings file into a temporary
 * folder, builds the engine on a FakeClock and logs sessions in. Each test steps the fake clock
 * and calls engine commands, then checks session state, nearestDue, signals and what was written
 * back to disk. The data-driven tests parse small step strings, so a row's expected number is what
 * walking its steps must give. Most tests run once as the service's engine and once as a window's.
 * The tests expect the clock to start on 12.12.26, at most eight hours before midnight.
 */
#include "engine/guardengine.h"
#include "engine/useraccount.h"
#include "settings/settingsstore.h"
#include "settings/settingstable.h"
#include "support/fakeclock.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline;
using namespace morvaline::test;
using engine::GuardEngine;
using engine::SessionLogin;
using Owner = GuardEngine::Owner;

// Registers Owner with the meta-type system so it can serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(GuardEngine::Owner)

namespace {

// The service rig's user name, also passed by name to grant, freeUser, answerRequest and dropUser.
const QString kChild = QStringLiteral("child");

// One engine over a folder of users' files, as the service or a window owns it: the service's
// users by name, the window's one user unnamed.
struct Rig {
    // Members are initialised in declaration order, not in list order. dir precedes folder, so
    // filePath runs on a live temporary directory. engine comes last, so the clock and the user
    // and folder that the resolver lambda reads through this already exist. The resolver maps only
    // the rig's own user name to the folder and gives every other name an empty path; the tests
    // expect such a user to be refused.
    explicit Rig(Owner owner, const QString& remaining = QStringLiteral("7200"),
                 const QString& lastDate = QStringLiteral("12.12.26"), bool autoStart = true)
        : owner(owner),
          user(owner == Owner::Service ? kChild : QString()),
          folder(dir.filePath(QStringLiteral("child"))),
          engine(
              clock, [this](const QString& name) { return name == user ? folder : QString(); },
              owner) {
        // The folder must exist before the settings file can be written into it.
        QDir().mkpath(folder);
        SettingsTable table = SettingsTable::Defaults();
        table[RemainingToday] = remaining;
        table[LastDate] = lastDate;
        // The autostart switch is stored as the text "JA" or "NEIN".
        table[AutoStart] = autoStart ? QStringLiteral("JA") : QStringLiteral("NEIN");
        WriteAll(settingsPath(), EncodeSettings(table));
        if (owner == Owner::Window)
            engine.accountUnread(user)->load();  // the window's owner reads it
    }

    QString settingsPath() const { return folder + QStringLiteral("/rivirev.txt"); }
    // Reads through a fresh SettingsStore, so assertions see what the engine saved rather than its
    // in-memory account. Returns an empty table when the file cannot be made or read.
    SettingsTable onDisk() const {
        SettingsStore store;
        if (!store.EnsureSettingsFile(folder) || !store.LoadSettings())
            return {};
        return store.table;
    }
    // openedMs is the session's opening time in the clock's monotonic milliseconds. When it is
    // given, atStart tells whether the session was found at startup or only later. Returns whether
    // addSession accepted the session.
    bool login(const QString& id, std::optional<qint64> openedMs = std::nullopt,
               bool atStart = false) {
        return engine.addSession(SessionLogin{id, 1000, user, openedMs, {}}, atStart);
    }
    // Seconds left on the session's start deadline.
    int shown(const QString& id) { return engine.stateOf(id).offSeconds; }

    Owner owner;
    FakeClock clock;
    QTemporaryDir dir;
    QString user;
    QString folder;
    GuardEngine engine;
};

}  // namespace

class TestGuardEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deadline_data();
    void deadline();
    // Runs the test once for each owner.
    void deadlineEnds_data() { owners(); }
    void deadlineEnds();
    void timeUpSavedAsCounted_data() { owners(); }
    void timeUpSavedAsCounted();
    void dayLook_data();
    void dayLook();
    void deadlineIsTheUsers_data();
    void deadlineIsTheUsers();
    void onlyGuardedUsers();
    void grantCountsAtOnce_data();
    void grantCountsAtOnce();
    void requests_data();
    void requests();
    void recordOfPlay();
    void freeUserAndDropUser();

private:
    // Shared data for tests whose only parameter is the owner.
    static void owners() {
        QTest::addColumn<Owner>("owner");
        QTest::newRow("service") << Owner::Service;
        QTest::newRow("window") << Owner::Window;
    }
};

// The start deadline of a session, stepped by the clock and the session's commands; both owners.
void TestGuardEngine::deadline_data() {
    // The start deadline is 200 seconds. "50" leaves 150. In "20 play 600 pause 30" the play does
    // not count, so 200 − 20 − 30 = 150. OK restarts the deadline from 200, so "ok 10" shows 190.
    // Cancel and enter free the session and stop the deadline where it stood.
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("runs");
    // Steps: a number of seconds passing; "sleep N" seconds asleep; play, pause, settings, ok,
    // cancel, enter.
    // clang-format off
    const QList<std::tuple<const char*, const char*, int, bool>> rows = {
        {"fresh: the whole deadline",        "",                         200, true},
        {"counts on the monotonic clock",    "50",                       150, true},
        {"asleep does not count",            "10 sleep 3600",            190, true},
        {"stands while playing",             "20 play 600",              180, false},
        {"runs on after a pause",            "20 play 600 pause 30",     150, true},
        {"stands while the settings are open", "20 settings 900",        180, false},
        {"OK: from the top",                 "20 settings 900 ok 10",    190, true},
        {"cancel: free",                     "20 settings 900 cancel 500", 180, false},
        {"enter: free",                      "20 enter 500",             180, false},
        {"play refused once free",           "enter play",               200, false},
    };
    // clang-format on
    for (const Owner owner : {Owner::Service, Owner::Window}) {
        // Each row is added once per owner, prefixed with the owner's name.
        for (const auto& [name, steps, shown, runs] : rows) {
            QTest::addRow("%s, %s", owner == Owner::Service ? "service" : "window", name)
                << owner << QString::fromLatin1(steps) << shown << runs;
        }
    }
}

void TestGuardEngine::deadline() {
    QFETCH(Owner, owner);
    QFETCH(QString, steps);
    QFETCH(int, shown);
    QFETCH(bool, runs);
    Rig rig(owner);
    QVERIFY(rig.login(QStringLiteral("s1")));
    const QStringList words = steps.split(u' ', Qt::SkipEmptyParts);
    // "sleep" consumes the following word through ++i. Any word not named here is taken as seconds
    // to advance the monotonic clock.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == u"sleep")
            rig.clock.suspend(words[++i].toLongLong() * 1000);
        else if (w == u"play")
            rig.engine.startPlay(QStringLiteral("s1"));
        else if (w == u"pause")
            rig.engine.pausePlay(QStringLiteral("s1"));
        else if (w == u"settings")
            rig.engine.openSettings(QStringLiteral("s1"), QStringLiteral(":1.7"));
        else if (w == u"ok" || w == u"cancel")
            rig.engine.closeSettings(QStringLiteral("s1"), w == u"ok");
        else if (w == u"enter")
            rig.engine.free(QStringLiteral("s1"));
        else
            rig.clock.advance(w.toLongLong() * 1000);
    }
    const engine::SessionState state = rig.engine.stateOf(QStringLiteral("s1"));
    QCOMPARE(state.offSeconds, shown);
    QCOMPARE(state.deadlineRuns, runs);
    // Something is due exactly when the deadline runs or play runs.
    QCOMPARE(rig.engine.nearestDue().has_value(), runs || state.playing);
}

void TestGuardEngine::deadlineEnds() {
    QFETCH(Owner, owner);
    Rig rig(owner);
    QSignalSpy ended(&rig.engine, &GuardEngine::ended);
    QVERIFY(rig.login(QStringLiteral("s1")));
    // At login the deadline falls kOffMs after the current monotonic time.
    QCOMPARE(rig.engine.nearestDue(), rig.clock.mono + GuardEngine::kOffMs);
    // One millisecond short, checkDeadlines must not end the session.
    rig.clock.advance(GuardEngine::kOffMs - 1);
    rig.engine.checkDeadlines();
    QCOMPARE(ended.count(), 0);
    rig.clock.advance(1);
    rig.engine.checkDeadlines();
    QCOMPARE(ended.count(), 1);
    // The ended signal's first argument is false for this end.
    QCOMPARE(ended.first().first().toBool(), false);
    // Once ending, nothing more is due and play cannot start.
    QVERIFY(!rig.engine.nearestDue());
    QVERIFY(!rig.engine.startPlay(QStringLiteral("s1")));
    rig.engine.checkDeadlines();
    QCOMPARE(ended.count(), 1);
}

// Time up ends the period saved as counted: a late look leaves the rest below zero, as the
// window's own count has it.
void TestGuardEngine::timeUpSavedAsCounted() {
    QFETCH(Owner, owner);
    // Starts with 60 seconds left today.
    Rig rig(owner, QStringLiteral("60"));
    QSignalSpy ended(&rig.engine, &GuardEngine::ended);
    QVERIFY(rig.login(QStringLiteral("s1")));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    QCOMPARE(rig.engine.nearestDue(), rig.clock.mono + 60'000);
    // The check comes 5 seconds late, so 60 − 65 = −5 is saved.
    rig.clock.advance(65'000);
    rig.engine.checkDeadlines();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!rig.engine.stateOf(QStringLiteral("s1")).playing);
    QCOMPARE(rig.onDisk()[RemainingToday], QStringLiteral("-5"));
}

// If the date is the same day, 100 stays 100. An older date refills the account to 7200, the value
// later rows also expect after a refill. A same-day account below zero stays at −5.
void TestGuardEngine::dayLook_data() {
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<QString>("lastDate");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("after");
    // clang-format off
    for (const Owner owner : {Owner::Service, Owner::Window}) {
        const char* who = owner == Owner::Service ? "service" : "window";
        QTest::addRow("%s, the same day: kept", who)   << owner << "12.12.26" << "100" << "100";
        QTest::addRow("%s, a new day: refilled", who)  << owner << "11.12.26" << "100" << "7200";
        QTest::addRow("%s, the account below zero", who) << owner << "12.12.26" << "-5" << "-5";
    }
    // clang-format on
}

// The day is looked at with the session's state, a new day refilled and saved.
void TestGuardEngine::dayLook() {
    QFETCH(Owner, owner);
    QFETCH(QString, lastDate);
    QFETCH(QString, remaining);
    QFETCH(QString, after);
    Rig rig(owner, remaining, lastDate);
    QVERIFY(rig.login(QStringLiteral("s1")));
    // After login, the session's remaining seconds and the saved value must agree.
    QCOMPARE(QString::number(rig.engine.stateOf(QStringLiteral("s1")).remaining), after);
    QCOMPARE(rig.onDisk()[RemainingToday], after);
    QCOMPARE(rig.onDisk()[LastDate], QStringLiteral("12.12.26"));

    // Midnight passes: the users' look opens the next day.
    rig.clock.advance(8 * 3600 * 1000);
    // lookAtUsers opens the new day without any new login.
    rig.engine.lookAtUsers();
    QCOMPARE(rig.onDisk()[RemainingToday], QStringLiteral("7200"));
    QCOMPARE(rig.onDisk()[LastDate], QStringLiteral("13.12.26"));
}

// "late120" was opened 120 s before it was found after the start, so 200 − 120 = 80. "young60",
// found at start and 60 s old, leaves 140. "old400" is older than the deadline at start and gets
// the whole 200. In "50 -s1 s2 30 s3", 150 is carried and 30 more pass while s2 runs, leaving 120.
void TestGuardEngine::deadlineIsTheUsers_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("shown");
    // clang-format off
    QTest::newRow("a second session takes the first's")   << "50 s2"                     << 150;
    QTest::newRow("carried to the next session")          << "50 -s1 100 s2"             << 150;
    QTest::newRow("the lesser of carried and running")    << "50 -s1 s2 30 s3"           << 120;
    QTest::newRow("play stands it in every session")      << "50 s2 play 300"            << 150;
    QTest::newRow("a freed session leaves nothing")       << "50 enter -s1 s2"           << 200;
    QTest::newRow("a login found late: from its time")    << "late120"                   << 80;
    QTest::newRow("found at start, old: the whole")       << "old400"                    << 200;
    QTest::newRow("found at start, young: what is left")  << "young60"                   << 140;
    // clang-format on
}

// The start deadline belongs to the user (the service's many sessions).
void TestGuardEngine::deadlineIsTheUsers() {
    QFETCH(QString, steps);
    QFETCH(int, shown);
    Rig rig(Owner::Service);
    QString last = QStringLiteral("s1");
    const QStringList words = steps.split(u' ', Qt::SkipEmptyParts);
    // These prefixes log the first session in with an earlier opening time. Advancing 600 s first
    // places that time after the clock's starting point.
    if (words.first().startsWith(u"late") || words.first().startsWith(u"old") ||
        words.first().startsWith(u"young")) {
        const QString w = words.first();
        // The age is the number after the word's first digit, for example 120 from "late120".
        const qint64 age = w.mid(w.indexOf(QRegularExpression(QStringLiteral("\\d")))).toLongLong();
        rig.clock.advance(600'000);
        // atStart is true for "old" and "young" and false for "late".
        QVERIFY(rig.login(last, rig.clock.mono - age * 1000, !w.startsWith(u"late")));
    } else {
        QVERIFY(rig.login(last));
    }
    // The first word is walked again here. A late, old or young word begins with a letter other
    // than 's', so it matches no branch.
    for (const QString& w : words) {
        // "-sN" removes a session. "sN" logs one in and makes it the target of later steps and of
        // the final check.
        if (w.startsWith(u'-'))
            rig.engine.removeSession(w.mid(1));
        else if (w.startsWith(u's'))
            QVERIFY(rig.login(last = w));
        else if (w == u"play")
            QVERIFY(rig.engine.startPlay(last));
        else if (w == u"pause")
            rig.engine.pausePlay(last);
        else if (w == u"enter")
            rig.engine.free(last);
        else if (!w.front().isLetter())
            rig.clock.advance(w.toLongLong() * 1000);
    }
    QCOMPARE(rig.shown(last), shown);
}

void TestGuardEngine::onlyGuardedUsers() {
    // The parent's autostart switch off: the service leaves the user's sessions alone.
    Rig off(Owner::Service, QStringLiteral("7200"), QStringLiteral("12.12.26"), false);
    // With autostart off, the service refuses the login and has nothing due.
    QVERIFY(!off.login(QStringLiteral("s1")));
    QVERIFY(!off.engine.nearestDue());
    // A window guards its user whatever the switch says: it was started.
    Rig window(Owner::Window, QStringLiteral("7200"), QStringLiteral("12.12.26"), false);
    QVERIFY(window.login(QStringLiteral("s1")));
    // Somebody not guarded, or a session taken twice.
    Rig on(Owner::Service);
    // "other" resolves to an empty folder, so its session is refused.
    QVERIFY(!on.engine.addSession(
        SessionLogin{QStringLiteral("s9"), 1, QStringLiteral("other"), std::nullopt, {}}));
    QVERIFY(on.login(QStringLiteral("s1")));
    // A second login under the same session id is refused.
    QVERIFY(!on.login(QStringLiteral("s1")));
}

// 7200 + 600 = 7800. While playing for 100 s, 7200 − 100 + 600 = 7700, so grant's result counts
// the running period. −5 + 600 = 595. An old date is refilled to 7200 first, then 600 is added.
void TestGuardEngine::grantCountsAtOnce_data() {
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("lastDate");
    QTest::addColumn<int>("playedBefore");  // seconds of play before the grant; -1: none
    QTest::addColumn<qint64>("left");
    // clang-format off
    QTest::newRow("not playing: added")          << "7200" << "12.12.26" << -1  << qint64(7800);
    QTest::newRow("playing: the period ends later") << "7200" << "12.12.26" << 100 << qint64(7700);
    QTest::newRow("time was up: play again")     << "-5"   << "12.12.26" << -1  << qint64(595);
    QTest::newRow("a new day is opened first")   << "100"  << "11.12.26" << -1  << qint64(7800);
    // clang-format on
}

// Extra time goes on today's account at once, also in a running period, and is recorded as
// granted, never as play.
void TestGuardEngine::grantCountsAtOnce() {
    QFETCH(QString, remaining);
    QFETCH(QString, lastDate);
    QFETCH(int, playedBefore);
    QFETCH(qint64, left);
    Rig rig(Owner::Service, remaining, lastDate);
    QVERIFY(rig.login(QStringLiteral("s1")));
    if (playedBefore >= 0) {
        QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
        rig.clock.advance(playedBefore * 1000);
    }
    // Granting must move the deadlines and signal it.
    QSignalSpy moved(&rig.engine, &GuardEngine::deadlinesChanged);
    QCOMPARE(rig.engine.grant(kChild, 600), left);
    QVERIFY(moved.count() > 0);
    QCOMPARE(rig.engine.stateOf(QStringLiteral("s1")).remaining, left);
    QCOMPARE(rig.onDisk()[RemainingToday], QString::number(left));
    if (playedBefore >= 0)
        QCOMPARE(rig.engine.nearestDue(), rig.clock.mono + left * 1000);
    else
        QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    engine::PlayRecord* record = rig.engine.accountInMemory(kChild)->record();
    QVERIFY(record);
    const engine::PlayDay today = record->lastDays(QDate(2026, 12, 12), 1).constFirst();
    QCOMPARE(today.granted, 600);
    QCOMPARE(today.played, 0);  // the running period's play is noted when it is saved
    QCOMPARE(today.allowance, 7200);
    // Nobody not guarded gets any.
    QVERIFY(!rig.engine.grant(QStringLiteral("other"), 600));
}

// The cool-down is 900 s: after +899 the request is still cooling, and one second more lets it
// through. A fourth request on one day is TooMany. After "day", a pending request is gone, so
// "yes" finds nothing.
void TestGuardEngine::requests_data() {
    QTest::addColumn<QString>("steps");
    // Steps: "M:answer" asks for M minutes and expects that answer; "yes", "no" answer the
    // waiting request (true when one waited); "+S" lets S seconds pass; "day" the next day.
    // clang-format off
    QTest::newRow("only 15, 30 or 60")        << "20:bad 0:bad 45:bad 60:asked";
    QTest::newRow("one waits at a time")      << "30:asked 15:waiting yes 15:asked";
    QTest::newRow("a no cools down")          << "30:asked no 15:cooling +899 15:cooling +1 15:asked";
    QTest::newRow("a yes does not")           << "30:asked yes 15:asked";
    QTest::newRow("three a day")              << "15:asked yes 15:asked yes 15:asked yes 15:toomany";
    QTest::newRow("a new day asks anew")      << "15:asked no 15:cooling day 15:asked";
    QTest::newRow("a request waits one day")  << "15:asked day yes";
    // clang-format on
}

// The child's requests: one waiting at a time, a few a day, a cool-down after a "no".
void TestGuardEngine::requests() {
    QFETCH(QString, steps);
    Rig rig(Owner::Service);
    QVERIFY(rig.login(QStringLiteral("s1")));
    const QHash<QString, GuardEngine::Ask> answers = {
        {QStringLiteral("bad"), GuardEngine::Ask::BadMinutes},
        {QStringLiteral("asked"), GuardEngine::Ask::Asked},
        {QStringLiteral("waiting"), GuardEngine::Ask::Waiting},
        {QStringLiteral("cooling"), GuardEngine::Ask::CoolingDown},
        {QStringLiteral("toomany"), GuardEngine::Ask::TooMany}};
    // granted holds the seconds expected to be recorded as granted today. waited holds the minutes
    // of the pending request, or 0 when none is pending.
    qint64 granted = 0;
    int waited = 0;
    // Empty parts are not skipped, so rows separate steps with single spaces.
    for (const QString& step : steps.split(u' ')) {
        if (step.contains(u':')) {
            const int minutes = step.section(u':', 0, 0).toInt();
            QCOMPARE(rig.engine.askForTime(QStringLiteral("s1"), minutes),
                     answers.value(step.section(u':', 1)));
            // Only an accepted request leaves one pending, visible in the session state and in
            // requests().
            if (answers.value(step.section(u':', 1)) == GuardEngine::Ask::Asked) {
                QCOMPARE(rig.engine.stateOf(QStringLiteral("s1")).askedMinutes, minutes);
                QCOMPARE(rig.engine.requests().size(), 1);
                waited = minutes;
            }
        } else if (step == u"yes" || step == u"no") {
            const bool any = rig.engine.answerRequest(kChild, step == u"yes");
            // Yesterday's request went with yesterday.
            QCOMPARE(any, waited > 0);
            // A yes grants the waited minutes as seconds, for example 30 → 1800.
            if (any && step == u"yes")
                granted += waited * 60;
            waited = 0;
            const engine::SessionState state = rig.engine.stateOf(QStringLiteral("s1"));
            QCOMPARE(state.askedMinutes, 0);
            QVERIFY(rig.engine.requests().isEmpty());
        } else if (step == u"day") {
            // Both counters reset, because the record is checked for the engine's current day.
            rig.clock.advance(24 * 3600 * 1000);
            waited = 0;
            granted = 0;
        } else {
            // Any other step has the form "+S"; mid(1) drops the plus.
            rig.clock.advance(step.mid(1).toLongLong() * 1000);
        }
    }
    engine::PlayRecord* record = rig.engine.accountInMemory(kChild)->record();
    // Today's granted seconds must equal the sum of the accepted yes answers.
    QCOMPARE(record->lastDays(rig.engine.today(), 1).constFirst().granted, granted);
}

// The service's record of play: the play counted, the time granted and how the last period
// ended, per day; the window's own guard keeps none.
void TestGuardEngine::recordOfPlay() {
    // Starts with 300 seconds left.
    Rig rig(Owner::Service, QStringLiteral("300"));
    QVERIFY(rig.login(QStringLiteral("s1")));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    // 100.5 seconds of play before the pause.
    rig.clock.advance(100'500);
    rig.engine.pausePlay(QStringLiteral("s1"));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    rig.clock.advance(500);  // with the half second before: one more second
    rig.engine.pausePlay(QStringLiteral("s1"));
    // Remaining becomes 300 − 101 + 60 = 259, so the 400 s that follow run past the end.
    rig.engine.grant(kChild, 60);
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    rig.clock.advance(400'000);  // past the end: time up
    // The late check ends the period as time up and counts all 400 s, as in timeUpSavedAsCounted.
    rig.engine.checkDeadlines();
    engine::UserAccount* account = rig.engine.accountInMemory(kChild);
    const engine::PlayDay day = account->record()->lastDays(QDate(2026, 12, 12), 1).constFirst();
    QCOMPARE(day.played, 101 + 400);
    QCOMPARE(day.granted, 60);
    QCOMPARE(day.allowance, 7200);
    QCOMPARE(day.ended, QStringLiteral("time-up"));
    // Written at time up, as the computer ends.
    QFile file(rig.folder + QStringLiteral("/usage.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The usage file holds exactly that one day.
    QCOMPARE(engine::PlayRecord::decode(file.readAll()), QList<engine::PlayDay>{day});

    // A window rig with the same settings keeps no record at all.
    Rig window(Owner::Window);
    QVERIFY(window.login(QStringLiteral("w")));
    QVERIFY(!window.engine.accountUnread(QString())->record());
}

void TestGuardEngine::freeUserAndDropUser() {
    Rig rig(Owner::Service);
    QVERIFY(rig.login(QStringLiteral("s1")));
    QVERIFY(rig.login(QStringLiteral("s2")));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    // Both sessions are freed, including the one playing, whose play stops.
    QCOMPARE(rig.engine.freeUser(kChild), 2);
    QVERIFY(rig.engine.stateOf(QStringLiteral("s1")).free);
    QVERIFY(!rig.engine.stateOf(QStringLiteral("s1")).playing);
    QVERIFY(!rig.engine.nearestDue());
    // A second call frees nothing, since both sessions are already free.
    QCOMPARE(rig.engine.freeUser(kChild), 0);
    // Freeing marks the day's last period as ended "freed".
    QCOMPARE(rig.engine.account(kChild)->record()->lastDays(rig.engine.today(), 1)[0].ended,
             QStringLiteral("freed"));
    // Guarded no longer: nothing of the user is kept.
    rig.engine.dropUser(kChild);
    QVERIFY(!rig.engine.hasSession(QStringLiteral("s1")));
    QVERIFY(!rig.engine.accountInMemory(kChild));
    QVERIFY(!rig.engine.stateOf(QStringLiteral("s2")).guarded);
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGuardEngine)
#include "tst_guardengine.moc"
