#pragma once

#include "passwordpair.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace morvaline::parent {

class ParentLink;

// Who is guarded: a user of the computer guarded with the password of their window (their own
// settings taken over if the parent wants), or guarded no longer.
class GuardTab : public QWidget {
    Q_OBJECT

public:
    GuardTab(ParentLink& link, const QStringList& computerUsers, QWidget* parent = nullptr);

    void showUsers(const QList<QVariantMap>& users);

Q_SIGNALS:
    void said(const QString& text, bool fault);
    void changed();

private:
    void guard();
    void unguard();

    ParentLink& link_;
    QComboBox* user_;
    std::optional<PasswordPair> password_;
    QCheckBox* takeOver_;
    QLabel* guarded_;
};

}  // namespace morvaline::parent
