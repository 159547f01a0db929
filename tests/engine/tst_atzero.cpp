// The end of play where a parent chose lock or log-out over the power-off, and play paused by
// the session's hints: stepped second by second on a fake clock, against sessions that answer
// as real ones may (a locker that locks, none, a child who unlocks, a session that will not end).
#include "engine/guardengine.h"
#include "engine/useraccount.h"
#include "settings/settingsstore.h"
#include "settings/settingstable.h"
#include "support/fakeclock.h"
#include "support/files.h"
#include "timerules/sessioncontrol.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace morvaline;
using namespace morvaline::test;
using engine::GuardEngine;
using engine::SessionHints;
using engine::SessionLogin;

namespace {

const QString kChild = QStringLiteral("child");
const QString kSister = QStringLiteral("sister");

// Sessions as logind and the desktop in them answer. `answer`: "locks" (a screen locker),
// "ignores" (nothing locks), "unlocks" (locks; the child unlocks twice), "outlives" (survives
// its end, not the kill), "refuses" (survives everything). What they do reaches the engine
// after the call, as logind's signals would.
class Sessions : public sys::SessionControl {
public:
    QString answer = QStringLiteral("locks");
    QStringList calls;  // "lock s1 @12" (seconds since the rig began)
    FakeClock* clock = nullptr;
    qint64 beganMs = 0;
    QList<std::pair<QString, bool>> lockHints;  // to deliver: session, locked
    QStringList ended;                          // to deliver: sessions gone
    bool refuseCalls = false;

    bool lockSession(const QString& id) override {
        note(QStringLiteral("lock"), id);
        if (answer != u"ignores")
            lockHints.append({id, true});
        return !refuseCalls;
    }
    bool terminateSession(const QString& id) override {
        note(QStringLiteral("terminate"), id);
        if (answer != u"outlives" && answer != u"refuses")
            ended.append(id);
        return !refuseCalls;
    }
    bool killSession(const QString& id) override {
        note(QStringLiteral("kill"), id);
        if (answer != u"refuses")
            ended.append(id);
        return !refuseCalls;
    }

private:
    void note(const QString& what, const QString& id) {
        calls << QStringLiteral("%1 %2 @%3").arg(what, id).arg((clock->mono - beganMs) / 1000);
    }
};

// The service's engine over two guarded users: the child with `week` (the week file's text) and
// `left` seconds today, the sister with the design's day and 7200 s.
struct Rig {
    explicit Rig(const QByteArray& week, const QString& left = QStringLiteral("7200"))
        : engine(
              clock,
              [this](const QString& name) {
                  return name == kChild || name == kSister ? dir.filePath(name) : QString();
              },
              GuardEngine::Owner::Service) {
        for (const QString& user : {kChild, kSister}) {
            QDir().mkpath(dir.filePath(user));
            SettingsTable table = SettingsTable::Defaults();
            table[DailyDuration] = QStringLiteral("02.00");
            table[AllowedFrom] = QStringLiteral("00.00");
            table[AllowedTo] = QStringLiteral("23.59");
            table[RemainingToday] = user == kChild ? left : QStringLiteral("7200");
            table[LastDate] = QStringLiteral("14.12.26");
            WriteAll(dir.filePath(user + QStringLiteral("/rivirev.txt")), EncodeSettings(table));
        }
        WriteAll(dir.filePath(kChild + QStringLiteral("/week.toml")), week);
        sessions.clock = &clock;
        sessions.beganMs = clock.mono;
        engine.useSessionControl(&sessions);
        QObject::connect(&engine, &GuardEngine::ended, [this] { poweredOff = true; });
    }

    bool login(const QString& id, const QString& user = kChild, SessionHints hints = {}) {
        const bool added = engine.addSession(SessionLogin{id, 1000, user, clock.mono, hints});
        if (added)
            hints_[id] = hints;
        deliver();
        return added;
    }
    // What the sessions did, told to the engine as logind tells the service.
    void deliver() {
        while (!sessions.lockHints.isEmpty() || !sessions.ended.isEmpty()) {
            if (!sessions.ended.isEmpty()) {
                const QString id = sessions.ended.takeFirst();
                hints_.remove(id);
                engine.removeSession(id);
                continue;
            }
            const std::pair<QString, bool> told = sessions.lockHints.takeFirst();
            const bool locked = told.second;
            hint(told.first, [locked](SessionHints& h) { h.locked = locked; });
        }
    }
    void hint(const QString& id, const std::function<void(SessionHints&)>& change) {
        if (!hints_.contains(id))
            return;
        change(hints_[id]);
        engine.sessionHints(id, hints_[id]);
        deliver();
    }
    // Seconds passing, looked at each second as the service's timer would.
    void pass(int seconds, const std::function<void()>& eachSecond = {}) {
        for (int i = 0; i < seconds && !poweredOff; ++i) {
            clock.advance(1000);
            engine.checkDeadlines();
            deliver();
            if (eachSecond)
                eachSecond();
        }
    }
    qint64 left(const QString& user = kChild) { return engine.account(user)->remaining(); }
    bool playing(const QString& user = kChild) { return engine.account(user)->playing(); }
    bool locked(const QString& id) const { return hints_.value(id).locked; }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(16, 0))};
    QTemporaryDir dir;
    Sessions sessions;
    GuardEngine engine;
    bool poweredOff = false;
    QHash<QString, SessionHints> hints_;
};

}  // namespace

class TestAtZero : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Time up or the start deadline, for each end action and each way a session answers.
    void endOfPlay_data();
    void endOfPlay();
    // After a session was ended: logging in again with nothing left, with time, after a grant.
    void loginAgain();
    void grantWhileLocked();
    // Locked, out of front, idle: play pauses, never resumes; hints a child fakes gain nothing.
    void pauses_data();
    void pauses();
    // Without the new keys, or without a way to end sessions: the design's power-off.
    void powerOffAsEver_data();
    void powerOffAsEver();
};

void TestAtZero::endOfPlay_data() {
    QTest::addColumn<QByteArray>("week");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deadline");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("poweredOff");

    const QByteArray lock = "at_zero = \"lock\"\nlock_grace = 2\n";
    const QByteArray logout = "at_zero = \"logout\"\n";
    // Time up comes at 60 s of play; the deadline 201 s after the login (the tick after the
    // counter showed 0).
    for (const bool deadline : {false, true}) {
        const int t = deadline ? 201 : 60;
        const auto at = [t](const char* what, int after) {
            return QStringLiteral("%1 s1 @%2").arg(QLatin1String(what)).arg(t + after);
        };
        const char* why = deadline ? "deadline" : "time up";
        const auto row = [why](const char* name) -> QTestData& {
            return QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(why))));
        };
        // clang-format off
        row("lock, a locker") << lock << "locks" << deadline << QStringList{at("lock", 0), at("terminate", 120)} << false;
        row("lock, nothing locks") << lock << "ignores" << deadline << QStringList{at("lock", 0), at("terminate", 10)} << false;
        row("lock, unlocked twice") << lock << "unlocks" << deadline << QStringList{at("lock", 0), at("lock", 30), at("lock", 60), at("terminate", 120)} << false;
        row("lock, will not end") << lock << "refuses" << deadline << QStringList{at("lock", 0), at("terminate", 120), at("kill", 135)} << true;
        row("logout") << logout << "locks" << deadline << QStringList{at("terminate", 0)} << false;
        row("logout, outlives its end") << logout << "outlives" << deadline << QStringList{at("terminate", 0), at("kill", 15)} << false;
        row("logout, will not end") << logout << "refuses" << deadline << QStringList{at("terminate", 0), at("kill", 15)} << true;
        // clang-format on
    }
}

void TestAtZero::endOfPlay() {
    QFETCH(QByteArray, week);
    QFETCH(QString, answer);
    QFETCH(bool, deadline);
    QFETCH(QStringList, calls);
    QFETCH(bool, poweredOff);

    Rig rig(week, deadline ? QStringLiteral("7200") : QStringLiteral("60"));
    rig.sessions.answer = answer;
    QVERIFY(rig.login(QStringLiteral("s1")));
    QVERIFY(rig.login(QStringLiteral("s2"), kSister));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s2")));
    if (!deadline)
        QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    int unlocks = 0;
    qint64 lockedSince = -1;
    rig.pass(10 * 60, [&] {
        // The child unlocks 30 s after each lock, twice.
        if (!rig.locked(QStringLiteral("s1"))) {
            lockedSince = -1;
            return;
        }
        if (lockedSince < 0)
            lockedSince = rig.clock.mono;
        if (answer == u"unlocks" && unlocks < 2 && rig.clock.mono - lockedSince == 30'000) {
            ++unlocks;
            rig.hint(QStringLiteral("s1"), [](SessionHints& h) { h.locked = false; });
            lockedSince = rig.clock.mono;
        }
    });
    QCOMPARE(rig.sessions.calls, calls);
    QCOMPARE(rig.poweredOff, poweredOff);
    QCOMPARE(rig.engine.hasSession(QStringLiteral("s1")), poweredOff);
    // The sister plays on, untouched, whatever became of the child's session.
    QVERIFY(rig.engine.hasSession(QStringLiteral("s2")));
    QCOMPARE(rig.playing(kSister), !poweredOff);
    if (deadline) {
        // The time at the computer without play is taken from the day: not free time.
        QCOMPARE(rig.left(), 7200 - 201);
    } else {
        QCOMPARE(rig.left(), 0);
    }
}

void TestAtZero::loginAgain() {
    Rig rig("at_zero = \"logout\"\n", QStringLiteral("30"));
    QVERIFY(rig.login(QStringLiteral("s1")));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    rig.pass(31);
    QVERIFY(!rig.engine.hasSession(QStringLiteral("s1")));

    // Nothing left: a new login ends at once, again and again, and no deadline is charged.
    for (const char* id : {"s2", "s3"}) {
        rig.sessions.calls.clear();
        QVERIFY(rig.login(QLatin1String(id)));
        QCOMPARE(rig.sessions.calls, QStringList{QStringLiteral("terminate %1 @31").arg(id)});
        QVERIFY(!rig.engine.hasSession(QLatin1String(id)));
    }
    // A grant: the next login is let be, with its whole deadline.
    QVERIFY(rig.engine.grant(kChild, 3 * 201));
    rig.sessions.calls.clear();
    QVERIFY(rig.login(QStringLiteral("s4")));
    QVERIFY(rig.engine.hasSession(QStringLiteral("s4")));
    QCOMPARE(rig.engine.stateOf(QStringLiteral("s4")).offSeconds, 200);
    // Nobody starts play: the deadline ends the session and takes its 201 s of the day; the
    // next login has its whole deadline again; with the last of the time taken, none at all.
    rig.pass(201);
    QVERIFY(!rig.engine.hasSession(QStringLiteral("s4")));
    QCOMPARE(rig.left(), 2 * 201);
    QVERIFY(rig.login(QStringLiteral("s5")));
    QCOMPARE(rig.engine.stateOf(QStringLiteral("s5")).offSeconds, 200);
    rig.pass(201);
    QVERIFY(rig.login(QStringLiteral("s6")));
    QCOMPARE(rig.engine.stateOf(QStringLiteral("s6")).offSeconds, 200);
    rig.pass(201);
    QCOMPARE(rig.left(), 0);
    rig.sessions.calls.clear();
    QVERIFY(rig.login(QStringLiteral("s7")));
    QVERIFY(!rig.engine.hasSession(QStringLiteral("s7")));
    QVERIFY(!rig.poweredOff);
    // A new day: time again, and the login is let be.
    rig.clock.advance(24 * 3600 * 1000);
    rig.engine.lookAtUsers();
    QVERIFY(rig.login(QStringLiteral("s8")));
    QVERIFY(rig.engine.hasSession(QStringLiteral("s8")));
    QCOMPARE(rig.left(), 7200);
}

void TestAtZero::grantWhileLocked() {
    Rig rig("at_zero = \"lock\"\nlock_grace = 5\n", QStringLiteral("10"));
    QVERIFY(rig.login(QStringLiteral("s1")));
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    rig.pass(40);
    QVERIFY(rig.locked(QStringLiteral("s1")));
    engine::SessionState state = rig.engine.stateOf(QStringLiteral("s1"));
    QVERIFY(state.sessionEnding);
    QCOMPARE(state.endAction, EndAction::Lock);
    QCOMPARE(state.endsInMs, (5 * 60 - 30) * 1000);
    QVERIFY(!state.deadlineRuns);
    // The parent gives time while it is locked: it is not ended, and once the child is back
    // the deadline runs from the top and play may start.
    QVERIFY(rig.engine.grant(kChild, 900));
    rig.hint(QStringLiteral("s1"), [](SessionHints& h) { h.locked = false; });
    rig.pass(150);
    QCOMPARE(rig.sessions.calls, QStringList{QStringLiteral("lock s1 @10")});
    state = rig.engine.stateOf(QStringLiteral("s1"));
    QVERIFY(!state.sessionEnding);
    QVERIFY(state.deadlineRuns);
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
}

void TestAtZero::pauses_data() {
    QTest::addColumn<QByteArray>("week");
    QTest::addColumn<QString>("hints");
    QTest::addColumn<int>("pausedAt");  // seconds of play; -1: never paused
    // Hints: "T:what" at T seconds of play; what: lock, unlock, away (out of front), front,
    // idle (since now), idleOld (since an hour ago), busy; "T:other-lock": of the other session.
    const QByteArray both = "pause_when_locked = true\npause_when_idle = 5\n";
    // clang-format off
    QTest::newRow("locked: at once") << both << "100:lock" << 100;
    QTest::newRow("out of front: at once") << both << "100:away" << 100;
    QTest::newRow("idle: after its minutes") << both << "100:idle" << 400;
    QTest::newRow("idle, then busy: not") << both << "100:idle 200:busy" << -1;
    QTest::newRow("idle before play: from the start of play") << both << "-50:idle" << 300;
    QTest::newRow("idle since long: at once, no gain") << both << "100:idleOld" << 100;
    QTest::newRow("locked before play: only a new lock") << both << "-10:lock 0:unlock 120:lock" << 120;
    QTest::newRow("a blink of a lock: paused") << both << "100:lock 101:unlock" << 100;
    QTest::newRow("one session still used: on") << both << "100:other-lock" << -1;
    QTest::newRow("both sessions away: paused") << both << "100:other-lock 150:lock" << 150;
    QTest::newRow("not chosen: locked") << QByteArray("pause_when_idle = 5\n") << "100:lock" << -1;
    QTest::newRow("not chosen: idle") << QByteArray("pause_when_locked = true\n") << "100:idle" << -1;
    QTest::newRow("no keys: nothing pauses") << QByteArray() << "100:lock 150:away 200:idleOld" << -1;
    // clang-format on
}

void TestAtZero::pauses() {
    QFETCH(QByteArray, week);
    QFETCH(QString, hints);
    QFETCH(int, pausedAt);

    Rig rig(week);
    QVERIFY(rig.login(QStringLiteral("s1")));
    // The child's second session, where a row has one, is in use unless the row locks it.
    if (hints.contains(u"other-"))
        QVERIFY(rig.login(QStringLiteral("s2")));
    QMap<int, QStringList> at;
    for (const QString& h : hints.split(QLatin1Char(' '))) {
        const int colon = h.indexOf(QLatin1Char(':'));
        at[h.left(colon).toInt()].append(h.mid(colon + 1));
    }
    const auto apply = [&](const QString& what) {
        const QString id = what.startsWith(u"other-") ? QStringLiteral("s2") : QStringLiteral("s1");
        const QString change = what.startsWith(u"other-") ? what.mid(6) : what;
        const qint64 now = rig.clock.mono;
        rig.hint(id, [&](SessionHints& h) {
            if (change == u"lock")
                h.locked = true;
            else if (change == u"unlock")
                h.locked = false;
            else if (change == u"away")
                h.active = false;
            else if (change == u"idle")
                h = SessionHints{h.locked, h.active, true, now};
            else if (change == u"idleOld")
                h = SessionHints{h.locked, h.active, true, now - 3600 * 1000};
            else if (change == u"busy")
                h.idle = false;
        });
    };
    // Hints before play come first; play starts at 0 in the first session.
    for (auto it = at.begin(); it != at.end() && it.key() < 0; ++it) {
        rig.clock.advance(qint64(-it.key()) * 1000);
        for (const QString& what : it.value())
            apply(what);
    }
    QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    const qint64 leftAtStart = rig.left();
    const qint64 startedMs = rig.clock.mono;
    int paused = -1;
    for (int t = 0; t <= 900; ++t) {
        for (const QString& what : at.value(t))
            apply(what);
        if (!rig.playing()) {
            paused = t;
            break;
        }
        rig.clock.advance(1000);
        rig.engine.checkDeadlines();
    }
    QCOMPARE(paused, pausedAt);
    // Nothing given: what is left is what the play counted took, never more.
    QCOMPARE(rig.left(), leftAtStart - (rig.clock.mono - startedMs) / 1000);
    if (pausedAt >= 0) {
        // Never resumed by a hint: back, unlocked, busy and in front, play stays paused; the
        // start deadline runs on, as after the child's own pause.
        rig.hint(QStringLiteral("s1"), [](SessionHints& h) { h = SessionHints{}; });
        rig.pass(5);
        QVERIFY(!rig.playing());
        QVERIFY(rig.engine.stateOf(QStringLiteral("s1")).deadlineRuns);
        QVERIFY(!rig.poweredOff);
        // The record says why the period ended.
        QCOMPARE(rig.engine.account(kChild)->record()->days().last().ended, QStringLiteral("away"));
    }
}

void TestAtZero::powerOffAsEver_data() {
    QTest::addColumn<QByteArray>("week");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("deadline");
    // clang-format off
    QTest::newRow("no week, time up") << QByteArray() << true << false;
    QTest::newRow("no week, deadline") << QByteArray() << true << true;
    QTest::newRow("poweroff said, time up") << QByteArray("at_zero = \"poweroff\"\n") << true << false;
    QTest::newRow("lock chosen, no way to lock, deadline") << QByteArray("at_zero = \"lock\"\n") << false << true;
    // clang-format on
}

void TestAtZero::powerOffAsEver() {
    QFETCH(QByteArray, week);
    QFETCH(bool, control);
    QFETCH(bool, deadline);
    Rig rig(week, deadline ? QStringLiteral("7200") : QStringLiteral("60"));
    if (!control)
        rig.engine.useSessionControl(nullptr);
    QVERIFY(rig.login(QStringLiteral("s1")));
    if (!deadline)
        QVERIFY(rig.engine.startPlay(QStringLiteral("s1")));
    rig.pass(deadline ? 200 : 59);
    QVERIFY(!rig.poweredOff);
    rig.pass(1);
    QVERIFY(rig.poweredOff);
    QVERIFY(rig.sessions.calls.isEmpty());
    QCOMPARE(rig.engine.stateOf(QStringLiteral("s1")).endAction, EndAction::PowerOff);
    // Nothing taken for the deadline: the design's day.
    QCOMPARE(rig.left(), deadline ? 7200 : 0);
}

QTEST_GUILESS_MAIN(TestAtZero)
#include "tst_atzero.moc"
