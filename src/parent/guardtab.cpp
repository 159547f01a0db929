/*
 * Builds the parent's tab for guarding a computer user or guarding them no longer, and sends those
 * changes through ParentLink. Both buttons send the trimmed name from the user box through
 * change(). On a successful reply, the reply's first argument is shown through said() as a plain
 * message, then changed() is emitted. showUsers rewrites the label of who is guarded from the
 * service's list of user maps.
 */
#include "guardtab.h"

#include "parentlink.h"
#include "parenttexts.h"
#include "ui/common/filteredlineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusMessage>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvaline::parent {

GuardTab::GuardTab(ParentLink& link, const QStringList& computerUsers, QWidget* parent)
    : QWidget(parent), link_(link) {
    auto* layout = new QVBoxLayout(this);
    guarded_ = new QLabel(texts::kNoOneGuarded, this);
    guarded_->setObjectName(QStringLiteral("guardedUsers"));
    guarded_->setWordWrap(true);
    layout->addWidget(guarded_);

    auto* form = new QFormLayout;
    user_ = new QComboBox(this);
    user_->setObjectName(QStringLiteral("guardUser"));
    // The box is editable, so a name that is not in computerUsers can be typed as well.
    user_->setEditable(true);
    user_->addItems(computerUsers);
    form->addRow(texts::kGuardUser, user_);
    // Made after the user's box: the focus goes through them in this order.
    password_.emplace(this, QStringLiteral("guardPassword"), QStringLiteral("guardPasswordAgain"));
    form->addRow(texts::kGuardPassword, password_->first());
    form->addRow(texts::kGuardAgain, password_->again());
    takeOver_ = new QCheckBox(texts::kTakeOver, this);
    takeOver_->setObjectName(QStringLiteral("takeOver"));
    // The empty label puts the checkbox in the field column, under the two password fields.
    form->addRow(QString(), takeOver_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* guardButton = new QPushButton(texts::kGuard, this);
    guardButton->setObjectName(QStringLiteral("guardButton"));
    auto* unguardButton = new QPushButton(texts::kUnguard, this);
    unguardButton->setObjectName(QStringLiteral("unguardButton"));
    connect(guardButton, &QPushButton::clicked, this, &GuardTab::guard);
    connect(unguardButton, &QPushButton::clicked, this, &GuardTab::unguard);
    buttons->addWidget(guardButton);
    buttons->addWidget(unguardButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* hint = new QLabel(texts::kGuardHint, this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
}

void GuardTab::showUsers(const QList<QVariantMap>& users) {
    QStringList names;
    // The name comes from each map's "user" entry; a map without one adds an empty name.
    for (const QVariantMap& u : users)
        names << u.value(QStringLiteral("user")).toString();
    guarded_->setText(names.isEmpty() ? texts::kNoOneGuarded
                                      : texts::kGuardedNow.arg(names.join(QStringLiteral(", "))));
}

void GuardTab::guard() {
    QString fault;
    // No password means the pair refused the input. fault says why, and it is shown as a fault
    // without calling the service.
    const std::optional<QString> password = password_->password(&fault);
    if (!password) {
        Q_EMIT said(fault, true);
        return;
    }
    const QVariantMap options{{QStringLiteral("password"), *password},
                              {QStringLiteral("takeOver"), takeOver_->isChecked()}};
    // change() runs this callback only on a normal reply; an error goes out through the link's
    // refused() signal instead.
    link_.change(QStringLiteral("Guard"), {user_->currentText().trimmed(), options},
                 [this](const QDBusMessage& reply) {
                     // The typed password is cleared only after the service accepted it, so after
                     // a refusal the fields still hold it.
                     password_->clear();
                     Q_EMIT said(reply.arguments().value(0).toString(), false);
                     Q_EMIT changed();
                 });
}

void GuardTab::unguard() {
    // Unguarding sends only the name, with no password or options.
    link_.change(QStringLiteral("Unguard"), {user_->currentText().trimmed()},
                 [this](const QDBusMessage& reply) {
                     Q_EMIT said(reply.arguments().value(0).toString(), false);
                     Q_EMIT changed();
                 });
}

}  // namespace morvaline::parent
