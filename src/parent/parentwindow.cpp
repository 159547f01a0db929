/*
 * Builds the parent's window and keeps it in step with the service through `ParentLink` calls.
 * `lookAtChildren` asks `ListUsers`, refills the child picker and the today and guard tabs, then
 * asks `Requests`. When needed it also runs `lookAtChild`, which asks `ShowUser` for the week tab
 * and, through `lookAtRecord`, `Usage` for the record tab. `child_` names the chosen child, and
 * replies that come back for another child are dropped. The `looking_` timer repeats the look
 * while the service answers or a refusal may pass, and it stops on refusals only the parent can
 * resolve.
 */
#include "parentwindow.h"

#include "guardtab.h"
#include "parentlink.h"
#include "parenttexts.h"
#include "protocol/parentcall.h"
#include "recordtab.h"
#include "todaytab.h"
#include "weektab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusMessage>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace morvaline::parent {

// Lays out, top to bottom, the child picker with its refresh button, the note, the tabs, the
// message line and the watch box, then wires the signals; the timer is set here but only started
// by a look's outcome.
ParentWindow::ParentWindow(ParentLink& link, ParentSession session, QWidget* parent)
    : QWidget(parent), link_(link), session_(std::move(session)) {
    setObjectName(QStringLiteral("parentWindow"));
    setWindowTitle(texts::kTitle);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(texts::kChild, this));
    children_ = new QComboBox(this);
    children_->setObjectName(QStringLiteral("children"));
    children_->setMinimumContentsLength(12);
    top->addWidget(children_);
    top->addStretch(1);
    auto* refreshButton = new QPushButton(texts::kRefresh, this);
    refreshButton->setObjectName(QStringLiteral("refresh"));
    top->addWidget(refreshButton);
    layout->addLayout(top);

    agentNote_ = new QLabel(texts::kNoAgent, this);
    agentNote_->setObjectName(QStringLiteral("agentNote"));
    agentNote_->setWordWrap(true);
    agentNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    agentNote_->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; padding: 6px; }"));
    // The note stays hidden unless the session reported that no password agent is available.
    agentNote_->setVisible(session_.noAgent);
    layout->addWidget(agentNote_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    today_ = new TodayTab(link_, tabs_);
    week_ = new WeekTab(link_, tabs_);
    record_ = new RecordTab(tabs_);
    guard_ = new GuardTab(link_, session_.computerUsers, tabs_);
    tabs_->addTab(today_, texts::kTabToday);
    tabs_->addTab(week_, texts::kTabWeek);
    tabs_->addTab(record_, texts::kTabRecord);
    tabs_->addTab(guard_, texts::kTabGuard);
    layout->addWidget(tabs_, 1);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_);

    watch_ = new QCheckBox(texts::kWatch, this);
    watch_->setObjectName(QStringLiteral("watchRequests"));
    watch_->setChecked(session_.watching);
    layout->addWidget(watch_);
    // When `setWatching` is absent or reports failure, the box is put back to its old state and
    // the fault is shown.
    connect(watch_, &QCheckBox::toggled, this, [this](bool on) {
        if (session_.setWatching && session_.setWatching(on))
            return;
        // Without the blocker, `setChecked` would emit `toggled` again and re-enter this lambda
        // with the opposite value.
        const QSignalBlocker quiet(watch_);
        watch_->setChecked(!on);
        say(texts::kWatchFailed, true);
    });

    // Refresh is interactive and reloads the chosen child's week and record as well.
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(true); });
    // `activated` is emitted only for the user's own choice, so rebuilding the list in code does
    // not pick a child.
    connect(children_, &QComboBox::activated, this,
            [this](int index) { pickChild(children_->itemText(index)); });
    // Selecting a row in the today table chooses that child too.
    connect(today_, &TodayTab::childPicked, this, &ParentWindow::pickChild);
    // After a change (just authorised: a look that polkit keeps needs no password again) the
    // children and the record are looked at again; the week's boxes only after the week's own
    // changes, so that what the parent is typing there stays.
    const auto listen = [this](auto* tab, bool withWeek) {
        using Tab = std::remove_pointer_t<decltype(tab)>;
        connect(tab, &Tab::said, this, &ParentWindow::say);
        connect(tab, &Tab::changed, this, [this, withWeek] {
            lookAtChildren(true, withWeek);
            // The week path already reaches the record through `lookAtChild`, so only the other
            // tabs ask `Usage` here.
            if (!withWeek)
                lookAtRecord(true);
        });
    };
    listen(today_, false);
    listen(week_, true);
    listen(guard_, false);
    // Refusals reported by the link itself go to the message line as faults.
    connect(&link_, &ParentLink::refused, this, [this](const QString& text) { say(text, true); });
    // A child's new request triggers a quiet reload, so the today tab and the window title show
    // it.
    connect(&link_, &ParentLink::asked, this, [this] { lookAtChildren(false, false); });

    // Each tick reloads without a password prompt and without the week's boxes.
    looking_.setInterval(kLookMs);
    connect(&looking_, &QTimer::timeout, this, [this] {
        // One look at a time: a slow service is not asked again and again.
        if (link_.waiting() == 0)
            lookAtChildren(false, false);
    });
    resize(900, 620);
}

void ParentWindow::openAt(int tab) {
    tabs_->setCurrentIndex(tab);
    QWidget* page = tabs_->currentWidget();
    // The first control of the page in the focus chain.
    QWidget* first = page->nextInFocusChain();
    // Walks the focus chain from the page until it wraps back to the page, stopping at the first
    // enabled, focusable widget inside it.
    while (
        first && first != page &&
        !(page->isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus && first->isEnabled()))
        first = first->nextInFocusChain();
    // If the page has no such widget, focus is left where it was.
    if (first && first != page)
        first->setFocus();
}

void ParentWindow::say(const QString& text, bool fault) {
    message_->setText(text);
    // An empty style sheet undoes an earlier fault's red colour.
    message_->setStyleSheet(fault ? QStringLiteral("QLabel { color: #b00020; }") : QString());
}

void ParentWindow::refresh(bool interactive) {
    // `withChild` true forces `ShowUser` and `Usage` even when the child has not changed.
    lookAtChildren(interactive, true);
}

// The refusal is always shown first; the switch only decides whether the periodic look goes on.
void ParentWindow::lookRefused(const QDBusMessage& reply) {
    say(ParentLink::refusalText(reply), true);
    switch (protocol::RefusalOf(reply)) {
        // These refusals need the parent to act, so the timer stops; a later successful look
        // restarts it.
        case protocol::Refusal::PasswordNeeded:
        case protocol::Refusal::NotAuthorised:
        case protocol::Refusal::GuardedCaller:
            looking_.stop();
            break;
        case protocol::Refusal::NoService:
        case protocol::Refusal::Busy:
        case protocol::Refusal::Other:
            // It may pass: the window looks again.
            if (!looking_.isActive())
                looking_.start();
            break;
    }
}

void ParentWindow::lookAtChildren(bool interactive, bool withChild) {
    link_.call(
        QStringLiteral("ListUsers"), {}, interactive,
        [this, interactive, withChild](const QDBusMessage& reply) {
            // Any error reply counts as a refusal; nothing on the tabs is changed.
            if (reply.type() != QDBusMessage::ReplyMessage) {
                lookRefused(reply);
                return;
            }
            // A successful answer is what first starts the periodic look, and it restarts it after
            // a stop.
            if (!looking_.isActive())
                looking_.start();
            const QList<QVariantMap> users = protocol::ReplyMaps(reply.arguments().value(0));
            QStringList names;
            for (const QVariantMap& u : users)
                names << u.value(QStringLiteral("user")).toString();
            // Also true before any child is chosen: with `child_` empty and names
            // `["anna","boris"]`, `child_` becomes "anna"; with no names it stays empty.
            const bool gone = !names.contains(child_);
            if (gone)
                child_ = names.value(0);
            {
                // The list is cleared and refilled with the combo's signals held.
                const QSignalBlocker quiet(children_);
                children_->clear();
                children_->addItems(names);
                // With no child chosen, `indexOf` gives -1 and the combo shows no selection.
                children_->setCurrentIndex(int(names.indexOf(child_)));
            }
            today_->showUsers(users);
            today_->setChild(child_);
            week_->setChild(child_);
            guard_->showUsers(users);
            if (users.isEmpty())
                say(texts::kNobodyGuarded, false);
            // Requests are always asked quietly; a failed answer leaves the tab and title as they
            // were.
            link_.call(QStringLiteral("Requests"), {}, false, [this](const QDBusMessage& requests) {
                if (requests.type() != QDBusMessage::ReplyMessage)
                    return;
                const QList<QVariantMap> waiting =
                    protocol::ReplyMaps(requests.arguments().value(0));
                today_->showRequests(waiting);
                // Seen on the taskbar while the window is behind others.
                setWindowTitle(waiting.isEmpty() ? texts::kTitle
                                                 : texts::kTitleAsked.arg(waiting.size()));
            });
            // The week and record are reloaded when asked for, when the chosen child changed, or
            // when the last `ShowUser` never succeeded, so timer ticks keep retrying until it
            // does.
            if ((withChild || gone || !childShown_) && !child_.isEmpty())
                lookAtChild(interactive);
        });
}

void ParentWindow::lookAtChild(bool interactive) {
    // The child is captured so that a reply arriving after another pick can be recognised and
    // dropped.
    const QString user = child_;
    // Cleared until this reply lands, so a failed or dropped reply makes the next look try again.
    childShown_ = false;
    link_.call(QStringLiteral("ShowUser"), {user}, interactive,
               [this, user](const QDBusMessage& reply) {
                   if (user != child_)
                       return;
                   if (reply.type() != QDBusMessage::ReplyMessage) {
                       lookRefused(reply);
                       return;
                   }
                   childShown_ = true;
                   week_->showUser(protocol::ReplyMap(reply.arguments().value(0)));
               });
    // The record is asked at once, in parallel with `ShowUser`, not after its reply.
    lookAtRecord(interactive);
}

void ParentWindow::lookAtRecord(bool interactive) {
    const QString user = child_;
    // With no child chosen there is nothing to ask `Usage` for.
    if (user.isEmpty())
        return;
    link_.call(QStringLiteral("Usage"), {user, RecordTab::kDays}, interactive,
               [this, user](const QDBusMessage& reply) {
                   // Failures and replies for a child no longer chosen are ignored silently,
                   // without touching the timer.
                   if (user != child_ || reply.type() != QDBusMessage::ReplyMessage)
                       return;
                   record_->showUsage(protocol::ReplyMaps(reply.arguments().value(0)));
               });
}

void ParentWindow::pickChild(const QString& user) {
    // Re-picking the current child or an empty name does nothing, so no call is repeated.
    if (user == child_ || user.isEmpty())
        return;
    child_ = user;
    {
        const QSignalBlocker quiet(children_);
        // `findText` gives -1 for a name not in the list, clearing the combo's selection.
        children_->setCurrentIndex(children_->findText(user));
    }
    today_->setChild(user);
    week_->setChild(user);
    // A pick never prompts for a password; the week and record are fetched for the new child.
    lookAtChild(false);
}

}  // namespace morvaline::parent
