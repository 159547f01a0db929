// The parent's window against the guard service, run by test_parent_window.py as the parent's
// uid on the rig's private bus (the service as root, a stand-in polkit, the child as uid
// 65534). Each function is one step of a case there: the script sets polkit's answers and the
// service's state before it and checks what the service holds after it.
#include "parent/parentlink.h"
#include "parent/parenttexts.h"
#include "parent/parentwindow.h"
#include "parent/recordtab.h"
#include "parent/requestwatcher.h"
#include "parent/weektab.h"
#include "system/notifier.h"
#include "system/polkitagent.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

#include <optional>

using namespace morvaline;
using namespace morvaline::parent;

namespace {

// Generous, for a busy machine: the waits end with the event.
constexpr int kLimitMs = 60 * 1000;

QString Child() {
    return qEnvironmentVariable("MORVALINE_CHILD", QStringLiteral("nobody"));
}

template <typename T>
T* Find(const QObject& window, const QString& name) {
    T* part = window.findChild<T*>(name);
    if (!part)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return part;
}

QString Cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Everything the notices would have shown.
class RecordingNotifier : public sys::Notifier {
public:
    void show(const sys::Notice& notice) override { shown.append(notice); }
    void withdraw() override {}
    QList<sys::Notice> shown;
};

// The window, open and showing the children.
struct OpenWindow {
    ParentLink link{QDBusConnection::systemBus()};
    ParentWindow window;
    QTableWidget* table;
    QLabel* message;

    explicit OpenWindow(ParentSession session = {})
        : window(link, std::move(session)),
          table(Find<QTableWidget>(window, QStringLiteral("todayTable"))),
          message(Find<QLabel>(window, QStringLiteral("message"))) {
        window.show();
        window.refresh(true);
    }
    bool showsChild() const { return table->rowCount() > 0 && Cell(table, 0, 0) == Child(); }
    void click(const QString& name) { Find<QPushButton>(window, name)->click(); }
    template <typename T>
    T* part(const QString& name) const {
        return Find<T>(window, name);
    }
    // The message after the calls on their way are answered.
    QString said() {
        if (!QTest::qWaitFor([this] { return link.waiting() == 0; }, kLimitMs))
            return QStringLiteral("(a call was never answered)");
        return message->text();
    }
};

}  // namespace

class TestParentWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Today: the child's row, the waiting request allowed or denied (the script made the child
    // ask for MORVALINE_ASKED minutes).
    void todayAnswersTheRequest_data();
    void todayAnswersTheRequest();
    // More time and the sessions let go.
    void todayGrantsAndFrees();
    // polkit says no to changes: the parent reads it, nothing changes (the script checks).
    void refusedChange();
    // polkit says no to looking: nothing shown but the refusal.
    void refusedLook();
    // The service too busy for the parent's uid (its allowance used up): the window looks
    // again by itself once it may.
    void looksAgainWhenBusy();
    // The week: the key rules, a broken day refused before it is sent, a good week sent.
    void weekTyped();
    void weekChecked_data();
    void weekChecked();
    void weekSent();
    // The end of play and the pauses go with the week, and the days stay as they were.
    void atZeroSent();
    // A week file the service refuses is shown as refused.
    void weekFaultShown();
    // The common day with the settings dialog's own refusals, and the password.
    void daySent();
    // The record: four weeks in the chart and the table, as the script wrote them.
    void recordShown();
    // Guarding a user of the computer and ending it.
    void guardAndUnguard();
    // Whether a polkit agent answers for the session; the window's note when none does.
    void agentPresence();
    // The watcher: a request of the child's becomes a notice whose action answers it.
    void watcherAnswers();
    // Each tab as the parent sees it, under a real X server (MORVALINE_SHOTS).
    void screenshots();
};

void TestParentWindow::todayAnswersTheRequest_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("allowed") << true;
    QTest::newRow("denied") << false;
}

void TestParentWindow::todayAnswersTheRequest() {
    QFETCH(bool, yes);
    const int asked = qEnvironmentVariableIntValue("MORVALINE_ASKED");
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    QCOMPARE(w.window.child(), Child());
    auto* line = w.part<QLabel>(QStringLiteral("requestLine"));
    QTRY_VERIFY_WITH_TIMEOUT(line->text().contains(texts::kAsksFor.arg(asked)), kLimitMs);
    QVERIFY(line->text().startsWith(Child()));
    QCOMPARE(Cell(w.table, 0, 4), texts::kAsksFor.arg(asked));
    QCOMPARE(w.window.windowTitle(), texts::kTitleAsked.arg(1));
    auto* allow = w.part<QPushButton>(QStringLiteral("allowRequest"));
    QVERIFY(allow->isEnabled());
    // From the keyboard: the table first, then the answer.
    QApplication::setActiveWindow(&w.window);
    w.window.openAt(0);
    QTRY_VERIFY(w.table->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(allow->hasFocus());
    w.click(yes ? QStringLiteral("allowRequest") : QStringLiteral("denyRequest"));
    QCOMPARE(w.said(), yes ? texts::kAllowed.arg(asked) : texts::kDenied);
    // The view follows: the request is gone.
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), texts::kNoRequest, kLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.window.windowTitle(), texts::kTitle, kLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell(w.table, 0, 4), QString(), kLimitMs);
    QVERIFY(!w.part<QPushButton>(QStringLiteral("allowRequest"))->isEnabled());
}

void TestParentWindow::todayGrantsAndFrees() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    const QString before = Cell(w.table, 0, 2);
    // Something half typed on the week's tab meanwhile.
    auto* duration = w.part<QLineEdit>(QStringLiteral("duration1"));
    QTRY_VERIFY_WITH_TIMEOUT(w.part<QTableWidget>(QStringLiteral("recordTable"))->rowCount() > 0,
                             kLimitMs);
    w.part<QCheckBox>(QStringLiteral("ownDay1"))->setChecked(true);
    duration->setText(QStringLiteral("01.3"));
    w.click(QStringLiteral("grant15"));
    QVERIFY2(w.said().startsWith(texts::kGranted.arg(15).section(QLatin1Char('.'), 0, 0)),
             qPrintable(w.message->text()));
    QTRY_VERIFY_WITH_TIMEOUT(Cell(w.table, 0, 2) != before, kLimitMs);
    // The record has the grant; the week's boxes keep what the parent typed.
    auto* record = w.part<QTableWidget>(QStringLiteral("recordTable"));
    QTRY_COMPARE_WITH_TIMEOUT(Cell(record, 0, 2), QStringLiteral("15"), kLimitMs);
    QCOMPARE(duration->text(), QStringLiteral("01.3"));
    QVERIFY(w.part<QCheckBox>(QStringLiteral("ownDay1"))->isChecked());
    w.part<QSpinBox>(QStringLiteral("grantMinutes"))->setValue(45);
    w.click(QStringLiteral("grantChosen"));
    QVERIFY2(w.said().startsWith(QStringLiteral("Добавлено 45 мин.")),
             qPrintable(w.message->text()));
    w.click(QStringLiteral("freeNow"));
    QCOMPARE(w.said(), texts::kFreed.arg(1));
}

void TestParentWindow::refusedChange() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    w.click(QStringLiteral("grant60"));
    QCOMPARE(w.said(), texts::kNotAuthorised);
    w.click(QStringLiteral("freeNow"));
    QCOMPARE(w.said(), texts::kNotAuthorised);
}

void TestParentWindow::refusedLook() {
    OpenWindow w;
    QTRY_COMPARE_WITH_TIMEOUT(w.message->text(), texts::kNotAuthorised, kLimitMs);
    QCOMPARE(w.table->rowCount(), 0);
}

void TestParentWindow::looksAgainWhenBusy() {
    OpenWindow w;
    QTRY_COMPARE_WITH_TIMEOUT(w.message->text(), texts::kBusy, kLimitMs);
    QCOMPARE(w.table->rowCount(), 0);
    // The script ends the flood that keeps the allowance used up.
    QTextStream(stdout) << "busy" << Qt::endl;
    QTRY_VERIFY_WITH_TIMEOUT(w.showsChild(), kLimitMs);
}

void TestParentWindow::weekTyped() {
    ParentLink link(QDBusConnection::systemBus());
    WeekTab tab(link);
    auto* own = Find<QCheckBox>(tab, QStringLiteral("ownDay1"));
    auto* duration = Find<QLineEdit>(tab, QStringLiteral("duration1"));
    QVERIFY(!duration->isEnabled());  // the common day until the parent makes it its own
    own->setChecked(true);
    QVERIFY(duration->isEnabled());
    // As in the settings dialog: only digits where they belong, the point put in for the parent.
    QTest::keyClicks(duration, QStringLiteral("x0a1;7"));
    const QString typed = duration->text();
    QVERIFY2(!typed.contains(QLatin1Char('x')) && !typed.contains(QLatin1Char('a')) &&
                 !typed.contains(QLatin1Char(';')),
             qPrintable(typed));
    QVERIFY(typed.startsWith(QStringLiteral("01")));
}

void TestParentWindow::weekChecked_data() {
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QStringList>("intervals");
    QTest::addColumn<QString>("fault");
    const QString monday = QStringLiteral("Понедельник");
    QTest::newRow("duration short") << QStringLiteral("01.1") << QStringList{"15.00", "17.00"}
                                    << texts::kBadDuration.arg(monday);
    QTest::newRow("interval half") << QStringLiteral("01.00") << QStringList{"15.00", ""}
                                   << texts::kBadInterval.arg(monday).arg(1);
    QTest::newRow("reversed") << QStringLiteral("01.00") << QStringList{"17.00", "15.00"}
                              << texts::kIntervalReversed.arg(monday).arg(1);
    QTest::newRow("overlapping") << QStringLiteral("01.00")
                                 << QStringList{"15.00", "17.00", "16.00", "18.00"}
                                 << texts::kIntervalOverlaps.arg(monday).arg(2);
    QTest::newRow("no interval") << QStringLiteral("01.00") << QStringList{}
                                 << texts::kNoIntervals.arg(monday);
    QTest::newRow("no play needs none") << QStringLiteral("00.00") << QStringList{} << QString();
}

void TestParentWindow::weekChecked() {
    QFETCH(QString, duration);
    QFETCH(QStringList, intervals);
    QFETCH(QString, fault);
    ParentLink link(QDBusConnection::systemBus());
    WeekTab tab(link);
    QString said;
    connect(&tab, &WeekTab::said, this, [&said](const QString& text) { said = text; });
    Find<QCheckBox>(tab, QStringLiteral("ownDay1"))->setChecked(true);
    Find<QLineEdit>(tab, QStringLiteral("duration1"))->setText(duration);
    for (int i = 0; i < 4; ++i) {
        Find<QLineEdit>(tab, QStringLiteral("from1_%1").arg(i + 1))
            ->setText(intervals.value(2 * i));
        Find<QLineEdit>(tab, QStringLiteral("to1_%1").arg(i + 1))
            ->setText(intervals.value(2 * i + 1));
    }
    const auto checked = tab.week();
    if (fault.isEmpty()) {
        QVERIFY(std::holds_alternative<WeekRules>(checked));
        return;
    }
    QVERIFY(std::holds_alternative<QString>(checked));
    QCOMPARE(std::get<QString>(checked), fault);
    // Nothing goes to the service: the parent reads the fault at once.
    Find<QPushButton>(tab, QStringLiteral("sendWeek"))->click();
    QCOMPARE(said, fault);
    QCOMPARE(link.waiting(), 0);
}

void TestParentWindow::weekSent() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    // Saturday: two stretches; Sunday: no play at all.
    w.part<QCheckBox>(QStringLiteral("ownDay6"))->setChecked(true);
    w.part<QLineEdit>(QStringLiteral("duration6"))->setText(QStringLiteral("02.30"));
    w.part<QLineEdit>(QStringLiteral("from6_1"))->setText(QStringLiteral("09.00"));
    w.part<QLineEdit>(QStringLiteral("to6_1"))->setText(QStringLiteral("12.00"));
    w.part<QLineEdit>(QStringLiteral("from6_2"))->setText(QStringLiteral("15.30"));
    w.part<QLineEdit>(QStringLiteral("to6_2"))->setText(QStringLiteral("19.00"));
    w.part<QCheckBox>(QStringLiteral("ownDay7"))->setChecked(true);
    w.part<QLineEdit>(QStringLiteral("duration7"))->setText(QStringLiteral("00.00"));
    w.click(QStringLiteral("sendWeek"));
    QCOMPARE(w.said(), texts::kWeekStored);
    // Read back from the service when the window opens again.
    OpenWindow again;
    QTRY_COMPARE_WITH_TIMEOUT(again.part<QLineEdit>(QStringLiteral("to6_2"))->text(),
                              QStringLiteral("19.00"), kLimitMs);
    QVERIFY(again.part<QCheckBox>(QStringLiteral("ownDay7"))->isChecked());
    QVERIFY(!again.part<QCheckBox>(QStringLiteral("ownDay1"))->isChecked());
    QCOMPARE(again.part<QLineEdit>(QStringLiteral("from6_3"))->text(), QString());
}

void TestParentWindow::atZeroSent() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.part<QCheckBox>(QStringLiteral("ownDay6"))->isChecked(), kLimitMs);
    auto* atZero = w.part<QComboBox>(QStringLiteral("atZero"));
    auto* grace = w.part<QSpinBox>(QStringLiteral("lockGrace"));
    QCOMPARE(atZero->currentIndex(), 0);
    QCOMPARE(atZero->currentText(), QStringLiteral("выключить компьютер"));
    QVERIFY(!grace->isEnabled());
    atZero->setCurrentIndex(2);
    QVERIFY(grace->isEnabled());
    grace->setValue(3);
    w.part<QCheckBox>(QStringLiteral("pauseWhenLocked"))->setChecked(true);
    w.part<QSpinBox>(QStringLiteral("pauseWhenIdle"))->setValue(10);
    w.click(QStringLiteral("sendWeek"));
    QCOMPARE(w.said(), texts::kWeekStored);
    OpenWindow again;
    QTRY_COMPARE_WITH_TIMEOUT(again.part<QComboBox>(QStringLiteral("atZero"))->currentIndex(), 2,
                              kLimitMs);
    QCOMPARE(again.part<QSpinBox>(QStringLiteral("lockGrace"))->value(), 3);
    QVERIFY(again.part<QSpinBox>(QStringLiteral("lockGrace"))->isEnabled());
    QVERIFY(again.part<QCheckBox>(QStringLiteral("pauseWhenLocked"))->isChecked());
    QCOMPARE(again.part<QSpinBox>(QStringLiteral("pauseWhenIdle"))->text(),
             QStringLiteral("10 мин."));
    QVERIFY(again.part<QCheckBox>(QStringLiteral("ownDay6"))->isChecked());
}

void TestParentWindow::weekFaultShown() {
    OpenWindow w;
    QTRY_VERIFY_WITH_TIMEOUT(w.message->text().startsWith(texts::kWeekFault.arg(QString())),
                             kLimitMs);
    QVERIFY2(w.message->text().contains(QStringLiteral("line 3")), qPrintable(w.message->text()));
}

void TestParentWindow::daySent() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    auto* from = w.part<QLineEdit>(QStringLiteral("dayFrom"));
    QTRY_VERIFY_WITH_TIMEOUT(!from->text().isEmpty(), kLimitMs);
    auto* to = w.part<QLineEdit>(QStringLiteral("dayTo"));
    auto* duration = w.part<QLineEdit>(QStringLiteral("dayDuration"));
    // The settings dialog's own refusals, from the service's check.
    from->setText(QStringLiteral("18.00"));
    to->setText(QStringLiteral("15.30"));
    w.click(QStringLiteral("sendDay"));
    QVERIFY2(w.said().contains(QStringLiteral("Время ОТ не должно быть больше времени ДО")),
             qPrintable(w.message->text()));
    from->setText(QStringLiteral("15.30"));
    to->setText(QStringLiteral("18.00"));
    duration->setText(QStringLiteral("01.45"));
    w.part<QCheckBox>(QStringLiteral("clockLock"))->setChecked(true);
    w.click(QStringLiteral("sendDay"));
    QCOMPARE(w.said(), texts::kDayStored);

    auto* password = w.part<QLineEdit>(QStringLiteral("password"));
    auto* again = w.part<QLineEdit>(QStringLiteral("passwordAgain"));
    QTest::keyClicks(password, QStringLiteral("mama7"));
    QTest::keyClicks(again, QStringLiteral("papa7"));
    w.click(QStringLiteral("sendPassword"));
    QCOMPARE(w.message->text(), texts::kPasswordsDiffer);
    again->clear();
    QTest::keyClicks(again, QStringLiteral("mama7"));
    w.click(QStringLiteral("sendPassword"));
    QCOMPARE(w.said(), texts::kPasswordStored);
    QCOMPARE(password->text(), QString());
}

void TestParentWindow::recordShown() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    auto* table = w.part<QTableWidget>(QStringLiteral("recordTable"));
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), RecordTab::kDays, kLimitMs);
    // The script recorded yesterday: 50 minutes played, 20 granted, 60 allowed, time up.
    QCOMPARE(Cell(table, 1, 1), QStringLiteral("50"));
    QCOMPARE(Cell(table, 1, 2), QStringLiteral("20"));
    QCOMPARE(Cell(table, 1, 3), QStringLiteral("60"));
    QCOMPARE(Cell(table, 1, 4), QStringLiteral("время вышло"));
    QChart* chart = w.window.record()->chart();
    const auto bars = chart->series().value(0);
    auto* barSeries = qobject_cast<QBarSeries*>(bars);
    QVERIFY(barSeries);
    QCOMPARE(barSeries->barSets().size(), 2);
    const QBarSet* played = barSeries->barSets().at(0);
    QCOMPARE(played->count(), RecordTab::kDays);
    QCOMPARE(played->at(RecordTab::kDays - 2), 50.0);
    QCOMPARE(barSeries->barSets().at(1)->at(RecordTab::kDays - 2), 20.0);
    auto* allowance = qobject_cast<QLineSeries*>(chart->series().value(1));
    QVERIFY(allowance);
    // Only the day the service kept an account of has an allowance to draw.
    QCOMPARE(allowance->count(), 1);
    QCOMPARE(allowance->at(0), QPointF(RecordTab::kDays - 2, 60.0));
}

void TestParentWindow::guardAndUnguard() {
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    auto* user = w.part<QComboBox>(QStringLiteral("guardUser"));
    QApplication::setActiveWindow(&w.window);
    w.window.openAt(3);
    QTRY_VERIFY(user->hasFocus());
    user->setCurrentText(QStringLiteral("daemon"));
    QTest::keyClicks(w.part<QLineEdit>(QStringLiteral("guardPassword")), QStringLiteral("mama7"));
    QTest::keyClicks(w.part<QLineEdit>(QStringLiteral("guardPasswordAgain")),
                     QStringLiteral("mama7"));
    w.click(QStringLiteral("guardButton"));
    QVERIFY2(w.said().contains(QStringLiteral("daemon")), qPrintable(w.message->text()));
    auto* guarded = w.part<QLabel>(QStringLiteral("guardedUsers"));
    QTRY_VERIFY_WITH_TIMEOUT(guarded->text().contains(QStringLiteral("daemon")), kLimitMs);
    w.click(QStringLiteral("unguardButton"));
    QVERIFY2(w.said().contains(QStringLiteral("daemon")), qPrintable(w.message->text()));
    QTRY_VERIFY_WITH_TIMEOUT(!guarded->text().contains(QStringLiteral("daemon")), kLimitMs);
}

void TestParentWindow::agentPresence() {
    const bool present = qEnvironmentVariable("MORVALINE_AGENT") == QLatin1String("present");
    const sys::AgentPresence seen =
        sys::PolkitAgentPresence(QDBusConnection::systemBus(), QStringLiteral("c7"));
    QCOMPARE(seen, present ? sys::AgentPresence::Present : sys::AgentPresence::Absent);
    QCOMPARE(sys::PolkitAgentPresence(QDBusConnection::systemBus(), QString()),
             sys::AgentPresence::Unknown);
    ParentSession session;
    session.noAgent = seen == sys::AgentPresence::Absent;
    OpenWindow w(session);
    auto* note = w.part<QLabel>(QStringLiteral("agentNote"));
    QCOMPARE(note->isVisible(), !present);
    QVERIFY(note->text().contains(QStringLiteral("morvalinectl")));
}

void TestParentWindow::watcherAnswers() {
    ParentLink link(QDBusConnection::systemBus());
    RecordingNotifier notifier;
    RequestWatcher watcher(link, notifier);
    std::optional<bool> answered;
    connect(&watcher, &RequestWatcher::answered, this,
            [&answered](const QString&, bool yes) { answered = yes; });
    // The signal's match is in place once the bus has answered a call of ours.
    QVERIFY(QDBusConnection::systemBus().interface()->isServiceRegistered(
        QStringLiteral("org.morvaline.Guard1")));
    QTextStream(stdout) << "watching" << Qt::endl;
    QTRY_COMPARE_WITH_TIMEOUT(notifier.shown.size(), 1, kLimitMs);
    const sys::Notice notice = notifier.shown.first();
    QCOMPARE(notice.summary, texts::kAskSummary.arg(Child()));
    QCOMPARE(notice.body, texts::kAskBody.arg(qEnvironmentVariableIntValue("MORVALINE_ASKED")));
    QCOMPARE(notice.actions.size(), 2);
    QCOMPARE(notice.actions.at(0).label, texts::kAllow);
    QCOMPARE(notice.actions.at(1).label, texts::kDeny);
    // Another program's action key, and a made-up one, answer nothing.
    watcher.onAction(QStringLiteral("default"));
    QCOMPARE(link.waiting(), 0);
    notifier.actionInvoked(notice.actions.at(0).key);
    QTRY_VERIFY_WITH_TIMEOUT(answered.has_value(), kLimitMs);
    QVERIFY(*answered);
    // Answered twice (a second click): the service has no request left; the parent is told.
    notifier.actionInvoked(notice.actions.at(1).key);
    QTRY_COMPARE_WITH_TIMEOUT(notifier.shown.size(), 2, kLimitMs);
    QCOMPARE(notifier.shown.last().summary, texts::kAnswerFailed);
}

void TestParentWindow::screenshots() {
    const QString folder = qEnvironmentVariable("MORVALINE_SHOTS");
    if (folder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("screenshots are taken under a real X server, into MORVALINE_SHOTS");
    OpenWindow w;
    QTRY_VERIFY2_WITH_TIMEOUT(w.showsChild(), qPrintable(w.message->text()), kLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.part<QTableWidget>(QStringLiteral("recordTable"))->rowCount(),
                              RecordTab::kDays, kLimitMs);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    auto* tabs = w.part<QTabWidget>(QStringLiteral("tabs"));
    const QStringList names{QStringLiteral("today"), QStringLiteral("week"),
                            QStringLiteral("record"), QStringLiteral("guard")};
    for (int i = 0; i < names.size(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // What the X server shows of the window, once this tab is drawn.
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCoreApplication::sendPostedEvents();
        w.window.repaint();
        const QPixmap shot = w.window.screen()->grabWindow(w.window.winId());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("parent-%1.png").arg(names.at(i)))));
    }
}

QTEST_MAIN(TestParentWindow)
#include "tst_parentwindow.moc"
