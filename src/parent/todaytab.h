#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace morvaline::parent {

class ParentLink;

// Today, per guarded child: the day's rule, what is left, whether they play, a waiting request
// to allow or deny; more time for the chosen child, or their sessions let go.
class TodayTab : public QWidget {
    Q_OBJECT

public:
    explicit TodayTab(ParentLink& link, QWidget* parent = nullptr);

    void showUsers(const QList<QVariantMap>& users);
    void showRequests(const QList<QVariantMap>& requests);
    void setChild(const QString& user);

Q_SIGNALS:
    void childPicked(const QString& user);
    void said(const QString& text, bool fault);
    void changed();

private:
    void grant(int minutes);
    void answer(bool yes);
    void free();
    void showChoice();

    ParentLink& link_;
    QString child_;
    QList<QVariantMap> users_;
    QList<QVariantMap> requests_;
    QTableWidget* table_;
    QLabel* requestLine_;
    QPushButton* allow_;
    QPushButton* deny_;
    QList<QPushButton*> grantButtons_;
    QSpinBox* minutes_;
    QPushButton* grantChosen_;
    QPushButton* free_;
};

}  // namespace morvaline::parent
