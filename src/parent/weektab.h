#pragma once

#include "passwordpair.h"
#include "settings/dayrule.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <optional>
#include <variant>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace morvaline::ui {
class ClockLineEdit;
}  // namespace morvaline::ui

namespace morvaline::parent {

class ParentLink;

// The chosen child's week: seven days, each the common day or one of its own (a duration and up
// to four intervals), typed with the settings dialog's key rules and checked before anything is
// sent; the common day with the clock lock; the password of the child's window.
class WeekTab : public QWidget {
    Q_OBJECT

public:
    explicit WeekTab(ParentLink& link, QWidget* parent = nullptr);

    void setChild(const QString& user);
    // The child's settings and week as ShowUser gives them.
    void showUser(const QVariantMap& details);

    // The week the boxes hold, or what is wrong with it, in the parent's words.
    std::variant<WeekRules, QString> week() const;

Q_SIGNALS:
    void said(const QString& text, bool fault);
    void changed();

private:
    struct DayRow {
        QCheckBox* own = nullptr;
        ui::ClockLineEdit* duration = nullptr;
        std::array<ui::ClockLineEdit*, 4> from{};
        std::array<ui::ClockLineEdit*, 4> to{};
    };

    void sendWeek();
    void sendDay();
    void sendPassword();
    void enableRow(const DayRow& row);
    void showAtZero(const AtZero& atZero);

    ParentLink& link_;
    QString child_;
    std::array<DayRow, 7> days_;
    ui::ClockLineEdit* dayFrom_;
    ui::ClockLineEdit* dayTo_;
    ui::ClockLineEdit* dayDuration_;
    QCheckBox* clockLock_;
    QCheckBox* resetToday_;
    QComboBox* atZero_;
    QSpinBox* lockGrace_;
    QCheckBox* pauseWhenLocked_;
    QSpinBox* pauseWhenIdle_;
    // Made with the box it stands in.
    std::optional<PasswordPair> password_;
};

}  // namespace morvaline::parent
