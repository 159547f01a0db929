#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDBusMessage;
class QLabel;
class QTabWidget;

namespace morvaline::parent {

class GuardTab;
class ParentLink;
class RecordTab;
class TodayTab;
class WeekTab;

// What the window is told of the parent's session when it opens.
struct ParentSession {
    QStringList computerUsers;  // the accounts a parent may guard
    bool noAgent = false;       // nobody in this session can ask for an administrator's password
    bool watching = false;      // the watcher of requests starts at the parent's logins
    // Switches the watcher at login on or off (and starts it now); false when it cannot.
    std::function<bool(bool on)> setWatching;
};

// The parent's window: the guarded children's today, week, record of play, and who is guarded.
// It only shows and asks; the service decides, and polkit asks for the password.
class ParentWindow : public QWidget {
    Q_OBJECT

public:
    // How often the children's today is looked at again while the window is open.
    static constexpr int kLookMs = 5000;

    ParentWindow(ParentLink& link, ParentSession session, QWidget* parent = nullptr);

    // Looks at the children and the chosen child's week and record; `interactive`: a
    // password may be asked.
    void refresh(bool interactive);
    const QString& child() const { return child_; }
    // Shows the tab (0 today, 1 week, 2 record, 3 guard) with its first box ready for typing.
    void openAt(int tab);

    TodayTab* today() const { return today_; }
    WeekTab* week() const { return week_; }
    RecordTab* record() const { return record_; }

private:
    void lookAtChildren(bool interactive, bool withChild);
    void lookAtChild(bool interactive);
    void lookAtRecord(bool interactive);
    void pickChild(const QString& user);
    void say(const QString& text, bool fault);
    // A refused look: told, and the looking stops where only the parent can go on.
    void lookRefused(const QDBusMessage& reply);

    ParentLink& link_;
    ParentSession session_;
    QString child_;
    bool childShown_ = false;  // the chosen child's week and record are on the tabs
    QTimer looking_;
    QComboBox* children_;
    QTabWidget* tabs_;
    TodayTab* today_;
    WeekTab* week_;
    RecordTab* record_;
    GuardTab* guard_;
    QLabel* message_;
    QLabel* agentNote_;
    QCheckBox* watch_;
};

}  // namespace morvaline::parent
