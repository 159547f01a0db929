/*
 * Shows the chosen child's usage days as a chart and a table. Each `showUsage` call rebuilds
 * everything: it drops the old series and axes, makes bar sets for played and granted minutes and
 * a line for the allowance, and labels the x axis only on Mondays. It sizes the y axis from the
 * largest value and fills the table newest day first. Values in the reply are turned into whole
 * minutes by dividing by 60.
 */
#include "recordtab.h"

#include "parenttexts.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>

namespace morvaline::parent {

namespace {

// How a day's last period ended, as the parent reads it.
QString EndedText(const QString& ended) {
    static const QHash<QString, QString> words{
        {QStringLiteral("paused"), QStringLiteral("пауза")},
        {QStringLiteral("time-up"), QStringLiteral("время вышло")},
        {QStringLiteral("sessions-ended"), QStringLiteral("вышел из системы")},
        {QStringLiteral("freed"), QStringLiteral("отпущен")},
        {QStringLiteral("computer-ended"), QStringLiteral("компьютер выключен")},
        {QStringLiteral("away"), QStringLiteral("отошёл")},
        {QStringLiteral("not-started"), QStringLiteral("не нажал \"Старт\"")},
        {QStringLiteral("playing"), QStringLiteral("играет")}};
    // An end code missing from the table is shown as it came from the service.
    return words.value(ended, ended);
}

int Minutes(const QVariantMap& day, const char* key) {
    // Integer division truncates: 119 gives 1 minute, 59 gives 0.
    return int(day.value(QLatin1String(key)).toLongLong() / 60);
}

}  // namespace

RecordTab::RecordTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    // The view owns the chart; `showUsage` reuses this one chart and never replaces it.
    view_ = new QChartView(new QChart, this);
    view_->setObjectName(QStringLiteral("recordChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->chart()->setTitle(texts::kRecordTitle);
    view_->setMinimumWidth(480);
    layout->addWidget(view_, 3);
    // Five columns, matching the five header labels and the five cells written per day.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("recordTable"));
    table_->setHorizontalHeaderLabels(
        {texts::kDay, texts::kPlayed, texts::kGrantedCol, texts::kAllowance, texts::kEnded});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 2);
}

QChart* RecordTab::chart() const {
    return view_->chart();
}

void RecordTab::showUsage(const QList<QVariantMap>& days) {
    QChart* chart = view_->chart();
    // `removeAllSeries` deletes the old bar and line series along with their data.
    chart->removeAllSeries();
    // The chart gives a removed axis back to its caller.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    auto* played = new QBarSet(texts::kPlayed);
    auto* granted = new QBarSet(texts::kGrantedCol);
    auto* allowance = new QLineSeries;
    allowance->setName(texts::kAllowance);
    QList<std::pair<QString, int>> mondays;
    // Starting at 60 keeps a usable y range on days with little or no play.
    int most = 60;
    table_->setRowCount(int(days.size()));
    for (int i = 0; i < days.size(); ++i) {
        const QVariantMap& d = days.at(i);
        // A day string that is not ISO gives an invalid date, whose `dayOfWeek` is never Monday,
        // so it gets no axis label.
        const QDate day = QDate::fromString(d.value(QStringLiteral("day")).toString(), Qt::ISODate);
        // Each week's Monday is named on the axis: 28 dates side by side would not be legible.
        if (day.dayOfWeek() == Qt::Monday)
            mondays.append({day.toString(QStringLiteral("dd.MM")), i});
        *played << Minutes(d, "played");
        *granted << Minutes(d, "granted");
        // A day the service kept no account of has no allowance to draw.
        if (Minutes(d, "allowance") > 0 || Minutes(d, "played") > 0)
            allowance->append(i, Minutes(d, "allowance"));
        // The y range must cover every drawn value: bars, and the allowance line.
        most =
            std::max({most, Minutes(d, "played"), Minutes(d, "granted"), Minutes(d, "allowance")});
        const QStringList cells{
            day.toString(QStringLiteral("dd.MM.yyyy")), QString::number(Minutes(d, "played")),
            QString::number(Minutes(d, "granted")), QString::number(Minutes(d, "allowance")),
            EndedText(d.value(QStringLiteral("ended")).toString())};
        // Newest first in the table: the parent looks at the last days most.
        const int row = int(days.size()) - 1 - i;
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    table_->resizeColumnsToContents();

    auto* bars = new QBarSeries;
    bars->append(played);
    bars->append(granted);
    chart->addSeries(bars);
    chart->addSeries(allowance);
    auto* x = new QCategoryAxis;
    // Labels sit on their values, so each Monday's label stands under its own bar index.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bars are drawn at indexes 0..n-1; the half-step margins centre them, e.g. 28 days span -0.5
    // to 27.5.
    x->setRange(-0.5, double(days.size()) - 0.5);
    x->setStartValue(-0.5);
    for (const auto& [label, index] : mondays)
        x->append(label, index);
    auto* y = new QValueAxis;
    // Ten minutes of headroom above the tallest value, then `applyNiceNumbers` rounds the range to
    // tidy ticks.
    y->setRange(0, most + 10);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(texts::kMinutesAxis);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Both series share both axes, so the allowance point at x = i sits over bar i.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(allowance)}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

}  // namespace morvaline::parent
