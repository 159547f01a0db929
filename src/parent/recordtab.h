#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QChart;
class QChartView;
class QTableWidget;

namespace morvaline::parent {

// The chosen child's last four weeks as the service recorded them: a bar chart of minutes
// played and granted per day with the day's allowance as a line, and the numbers beside it.
class RecordTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDays = 28;

    explicit RecordTab(QWidget* parent = nullptr);

    // Usage's days, oldest first.
    void showUsage(const QList<QVariantMap>& days);

    QChart* chart() const;

private:
    QChartView* view_;
    QTableWidget* table_;
};

}  // namespace morvaline::parent
