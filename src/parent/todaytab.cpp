/*
 * The today tab lists the guarded users with their rule, time left, current state and pending
 * request, and under the list offers allow/deny, fixed and chosen grants, and freeing. It keeps
 * the last `users_`, `requests_` and chosen `child_`. After each of these changes, `showChoice`
 * works out from them the selected row, the request line and which buttons are enabled. Actions go
 * through `link_.change`; their callbacks emit `said` and `changed`, which the window uses for its
 * message and to reload.
 */
#include "todaytab.h"

#include "parentformat.h"
#include "parentlink.h"
#include "parenttexts.h"
#include "protocol/parentcall.h"
#include "timerules/clocktext.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace morvaline::parent {

namespace {
// Also the spin box's upper limit: 720 minutes.
constexpr int kMostMinutes = 12 * 60;  // the service's own bound on one grant
}

TodayTab::TodayTab(ParentLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("todayTable"));
    table_->setHorizontalHeaderLabels(
        {texts::kColChild, texts::kColRule, texts::kColLeft, texts::kColNow, texts::kColRequest});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // Tab leaves the table for the buttons, as in any form.
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);
    // Only the user's moves reach here, because the table's signals are blocked while it is filled
    // or its selection is set in code.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the selection is cleared, and it is checked against `users_` before
        // use.
        if (row >= 0 && row < users_.size())
            Q_EMIT childPicked(users_.at(row).value(QStringLiteral("user")).toString());
    });

    auto* requestRow = new QHBoxLayout;
    requestLine_ = new QLabel(texts::kNoRequest, this);
    requestLine_->setObjectName(QStringLiteral("requestLine"));
    allow_ = new QPushButton(texts::kAllow, this);
    allow_->setObjectName(QStringLiteral("allowRequest"));
    deny_ = new QPushButton(texts::kDeny, this);
    deny_->setObjectName(QStringLiteral("denyRequest"));
    requestRow->addWidget(requestLine_, 1);
    requestRow->addWidget(allow_);
    requestRow->addWidget(deny_);
    layout->addLayout(requestRow);
    connect(allow_, &QPushButton::clicked, this, [this] { answer(true); });
    connect(deny_, &QPushButton::clicked, this, [this] { answer(false); });

    auto* grantBox = new QGroupBox(texts::kGrantBox, this);
    auto* grantRow = new QHBoxLayout(grantBox);
    for (const auto& [minutes, label] :
         {std::pair{15, texts::kGrant15}, std::pair{30, texts::kGrant30},
          std::pair{60, texts::kGrant60}}) {
        auto* button = new QPushButton(label, grantBox);
        button->setObjectName(QStringLiteral("grant%1").arg(minutes));
        // The structured binding is copied into `m` because lambdas cannot capture structured
        // bindings before C++20.
        connect(button, &QPushButton::clicked, this, [this, m = minutes] { grant(m); });
        grantRow->addWidget(button);
        grantButtons_ << button;
    }
    minutes_ = new QSpinBox(grantBox);
    minutes_->setObjectName(QStringLiteral("grantMinutes"));
    minutes_->setRange(1, kMostMinutes);
    minutes_->setValue(45);
    minutes_->setSuffix(texts::kMinutesSuffix);
    grantChosen_ = new QPushButton(texts::kGrantChosen, grantBox);
    grantChosen_->setObjectName(QStringLiteral("grantChosen"));
    connect(grantChosen_, &QPushButton::clicked, this, [this] { grant(minutes_->value()); });
    grantRow->addSpacing(12);
    grantRow->addWidget(minutes_);
    grantRow->addWidget(grantChosen_);
    grantRow->addStretch(1);
    layout->addWidget(grantBox);

    free_ = new QPushButton(texts::kFree, this);
    free_->setObjectName(QStringLiteral("freeNow"));
    connect(free_, &QPushButton::clicked, this, &TodayTab::free);
    auto* freeRow = new QHBoxLayout;
    freeRow->addWidget(free_);
    freeRow->addStretch(1);
    layout->addLayout(freeRow);
    // With no users and no child yet, every action button starts disabled.
    showChoice();
}

void TodayTab::showUsers(const QList<QVariantMap>& users) {
    users_ = users;
    // Blocked so that rebuilding the rows does not emit `childPicked`.
    const QSignalBlocker quiet(table_);
    table_->setRowCount(int(users.size()));
    for (int row = 0; row < users.size(); ++row) {
        const QVariantMap& u = users.at(row);
        const int asked = u.value(QStringLiteral("askedMinutes")).toInt();
        const QStringList cells{u.value(QStringLiteral("user")).toString(), RuleText(u),
                                LeftText(u.value(QStringLiteral("left")).toLongLong()), NowText(u),
                                asked > 0 ? texts::kAsksFor.arg(asked) : QString()};
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    table_->resizeColumnsToContents();
    // The rows were replaced, so the chosen child's selection and buttons are worked out again.
    showChoice();
}

void TodayTab::showRequests(const QList<QVariantMap>& requests) {
    requests_ = requests;
    showChoice();
}

void TodayTab::setChild(const QString& user) {
    child_ = user;
    showChoice();
}

void TodayTab::showChoice() {
    const QSignalBlocker quiet(table_);
    int row = -1;
    // Checks every row, so with duplicate names the last match wins.
    for (int i = 0; i < users_.size(); ++i) {
        if (users_.at(i).value(QStringLiteral("user")).toString() == child_)
            row = i;
    }
    if (row >= 0)
        table_->selectRow(row);
    else
        table_->clearSelection();
    const QVariantMap* request = nullptr;
    for (const QVariantMap& r : requests_) {
        if (r.value(QStringLiteral("user")).toString() == child_)
            request = &r;
    }
    // The request's ISO time is shown as hours and minutes in the line with the child's name and
    // minutes.
    if (request) {
        const QDateTime asked =
            QDateTime::fromString(request->value(QStringLiteral("asked")).toString(), Qt::ISODate);
        requestLine_->setText(texts::kRequestLine.arg(child_)
                                  .arg(request->value(QStringLiteral("minutes")).toInt())
                                  .arg(asked.toString(QStringLiteral("HH:mm"))));
    } else {
        requestLine_->setText(texts::kNoRequest);
    }
    // Allow and deny need a pending request from the chosen child; grants and free need that child
    // to be in the table.
    allow_->setEnabled(request != nullptr);
    deny_->setEnabled(request != nullptr);
    const bool chosen = row >= 0;
    for (QPushButton* b : grantButtons_)
        b->setEnabled(chosen);
    grantChosen_->setEnabled(chosen);
    free_->setEnabled(chosen);
}

void TodayTab::grant(int minutes) {
    // The reply's first argument is the child's time left, shown through `LeftText` in the
    // message.
    link_.change(QStringLiteral("Grant"), {child_, minutes},
                 [this, minutes](const QDBusMessage& reply) {
                     const qint64 left = reply.arguments().value(0).toLongLong();
                     Q_EMIT said(texts::kGranted.arg(minutes).arg(LeftText(left)), false);
                     Q_EMIT changed();
                 });
}

void TodayTab::answer(bool yes) {
    // The requested minutes are read before the call, giving 0 when the chosen child has no
    // request, because `requests_` may be replaced before the reply.
    int minutes = 0;
    for (const QVariantMap& r : requests_) {
        if (r.value(QStringLiteral("user")).toString() == child_)
            minutes = r.value(QStringLiteral("minutes")).toInt();
    }
    link_.change(QStringLiteral("Answer"), {child_, yes},
                 [this, yes, minutes](const QDBusMessage&) {
                     Q_EMIT said(yes ? texts::kAllowed.arg(minutes) : texts::kDenied, false);
                     Q_EMIT changed();
                 });
}

void TodayTab::free() {
    // The reply's first argument is put into the freed message as an integer.
    link_.change(QStringLiteral("Free"), {child_}, [this](const QDBusMessage& reply) {
        Q_EMIT said(texts::kFreed.arg(reply.arguments().value(0).toInt()), false);
        Q_EMIT changed();
    });
}

}  // namespace morvaline::parent
