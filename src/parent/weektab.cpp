/*
 * Builds the parent's editor for one child's week, the common day and the child's password, fills
 * it from the details the service gives, and sends each part through ParentLink. showUser decodes
 * the stored week into seven rows of boxes and the at-zero choices; week() reads them back and
 * stops at the first fault; sendWeek encodes the result and sends it as SetWeek. sendDay and
 * sendPassword both call SetDay and turn the service's SettingsAnswer into a text. Each send
 * reports through said, and a stored change also emits changed. setChild must name the child
 * before any send, since every call carries child_.
 */
#include "weektab.h"

#include "parentlink.h"
#include "parenttexts.h"
#include "settings/weekfile.h"
#include "timerules/clocktext.h"
#include "timerules/settingsedit.h"
#include "ui/common/filteredlineedit.h"
#include "ui/settingsdialog/clocklineedit.h"
#include "ui/settingsdialog/dialogtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusMessage>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace morvaline::parent {

namespace {

// Day names for the grid's labels and the fault texts, indexed like days_ and week.days.
const std::array<QString, 7> kDayNames = {QStringLiteral("Понедельник"), QStringLiteral("Вторник"),
                                          QStringLiteral("Среда"),       QStringLiteral("Четверг"),
                                          QStringLiteral("Пятница"),     QStringLiteral("Суббота"),
                                          QStringLiteral("Воскресенье")};

// Each clock box takes at most five characters, the exact length Seconds accepts, so a longer
// entry cannot be typed in the first place.
ui::ClockLineEdit* ClockBox(const QString& name, QWidget* parent) {
    auto* box = new ui::ClockLineEdit(ui::ClockLineEdit::Keys::CharactersOnly, parent);
    box->setObjectName(name);
    box->setMaxLength(5);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00.000")) + 12);
    return box;
}

// A clock text as the boxes hold it: exactly five characters that read as HH.MM.
std::optional<int> Seconds(const QString& text) {
    // The length is checked before reading: "9.30" has four characters and gives no value, while
    // "09.30" goes on to ReadClockText and, read as HH.MM, gives 34200 seconds.
    if (text.size() != 5)
        return std::nullopt;
    const auto value = ReadClockText(text);
    if (!value)
        return std::nullopt;
    return value->totalSeconds();
}

}  // namespace

WeekTab::WeekTab(ParentLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    auto* layout = new QVBoxLayout(this);

    auto* weekBox = new QGroupBox(texts::kWeekBox, this);
    auto* grid = new QGridLayout(weekBox);
    grid->addWidget(new QLabel(texts::kDuration, weekBox), 0, 2);
    grid->addWidget(new QLabel(texts::kIntervals, weekBox), 0, 3, 1, 8);
    for (int d = 0; d < 7; ++d) {
        DayRow& row = days_.at(std::size_t(d));
        const int line = d + 1;
        grid->addWidget(new QLabel(kDayNames.at(std::size_t(d)), weekBox), line, 0);
        row.own = new QCheckBox(texts::kOwnDay, weekBox);
        row.own->setObjectName(QStringLiteral("ownDay%1").arg(line));
        grid->addWidget(row.own, line, 1);
        row.duration = ClockBox(QStringLiteral("duration%1").arg(line), weekBox);
        grid->addWidget(row.duration, line, 2);
        for (int i = 0; i < kMostIntervals; ++i) {
            auto* pair = new QHBoxLayout;
            row.from.at(std::size_t(i)) =
                ClockBox(QStringLiteral("from%1_%2").arg(line).arg(i + 1), weekBox);
            row.to.at(std::size_t(i)) =
                ClockBox(QStringLiteral("to%1_%2").arg(line).arg(i + 1), weekBox);
            pair->addWidget(row.from.at(std::size_t(i)));
            pair->addWidget(new QLabel(QStringLiteral("-"), weekBox));
            pair->addWidget(row.to.at(std::size_t(i)));
            grid->addLayout(pair, line, 3 + i);
        }
        // Toggling a day's own box enables or disables its boxes; the direct call below sets the
        // starting state, since a new box emits no toggled signal.
        connect(row.own, &QCheckBox::toggled, this,
                [this, d] { enableRow(days_.at(std::size_t(d))); });
        enableRow(row);
    }
    auto* hint = new QLabel(texts::kWeekHint, weekBox);
    hint->setWordWrap(true);
    // Row 8 is the first grid line below the seven days.
    grid->addWidget(hint, 8, 0, 1, 7);
    auto* sendWeek = new QPushButton(texts::kSendWeek, weekBox);
    sendWeek->setObjectName(QStringLiteral("sendWeek"));
    connect(sendWeek, &QPushButton::clicked, this, &WeekTab::sendWeek);
    grid->addWidget(sendWeek, 8, 7);
    layout->addWidget(weekBox);

    auto* atZeroBox = new QGroupBox(texts::kAtZeroBox, this);
    auto* atZeroGrid = new QGridLayout(atZeroBox);
    atZero_ = new QComboBox(atZeroBox);
    atZero_->setObjectName(QStringLiteral("atZero"));
    // In the order of EndAction.
    atZero_->addItems({texts::kAtZeroPowerOff, texts::kAtZeroLogout, texts::kAtZeroLock});
    atZeroGrid->addWidget(new QLabel(texts::kAtZero, atZeroBox), 0, 0);
    atZeroGrid->addWidget(atZero_, 0, 1);
    lockGrace_ = new QSpinBox(atZeroBox);
    lockGrace_->setObjectName(QStringLiteral("lockGrace"));
    lockGrace_->setRange(1, AtZero::kMostLockGraceMinutes);
    lockGrace_->setSuffix(texts::kMinutesSuffix);
    atZeroGrid->addWidget(new QLabel(texts::kLockGrace, atZeroBox), 0, 2);
    atZeroGrid->addWidget(lockGrace_, 0, 3);
    // Only the lock action uses the grace minutes, so the spin box is enabled for that index
    // alone; this relies on the items having been added in EndAction order.
    connect(atZero_, &QComboBox::currentIndexChanged, this,
            [this](int index) { lockGrace_->setEnabled(index == int(EndAction::Lock)); });
    pauseWhenLocked_ = new QCheckBox(texts::kPauseWhenLocked, atZeroBox);
    pauseWhenLocked_->setObjectName(QStringLiteral("pauseWhenLocked"));
    atZeroGrid->addWidget(pauseWhenLocked_, 1, 0, 1, 4);
    pauseWhenIdle_ = new QSpinBox(atZeroBox);
    pauseWhenIdle_->setObjectName(QStringLiteral("pauseWhenIdle"));
    pauseWhenIdle_->setRange(0, AtZero::kMostIdleMinutes);
    pauseWhenIdle_->setSuffix(texts::kMinutesSuffix);
    // The minimum, 0, is shown as the kNever text instead of a number.
    pauseWhenIdle_->setSpecialValueText(texts::kNever);
    atZeroGrid->addWidget(new QLabel(texts::kPauseWhenIdle, atZeroBox), 2, 0, 1, 2);
    atZeroGrid->addWidget(pauseWhenIdle_, 2, 2);
    atZeroGrid->setColumnStretch(4, 1);
    // Fills the at-zero controls with a default AtZero before any child is shown.
    showAtZero(AtZero());
    layout->addWidget(atZeroBox);

    auto* lower = new QHBoxLayout;
    auto* dayBox = new QGroupBox(texts::kDayBox, this);
    auto* dayGrid = new QGridLayout(dayBox);
    dayFrom_ = ClockBox(QStringLiteral("dayFrom"), dayBox);
    dayTo_ = ClockBox(QStringLiteral("dayTo"), dayBox);
    dayDuration_ = ClockBox(QStringLiteral("dayDuration"), dayBox);
    auto* interval = new QHBoxLayout;
    interval->addWidget(dayFrom_);
    interval->addWidget(new QLabel(morvaline::texts::kLabel4, dayBox));
    interval->addWidget(dayTo_);
    interval->addStretch(1);
    dayGrid->addWidget(
        new QLabel(morvaline::texts::kFraInterval + morvaline::texts::kLabel3, dayBox), 0, 0);
    dayGrid->addLayout(interval, 0, 1, 1, 3);
    dayGrid->addWidget(new QLabel(texts::kDuration, dayBox), 1, 0);
    dayGrid->addWidget(dayDuration_, 1, 1);
    clockLock_ = new QCheckBox(morvaline::texts::kLabel8, dayBox);
    clockLock_->setObjectName(QStringLiteral("clockLock"));
    dayGrid->addWidget(clockLock_, 2, 0, 1, 4);
    resetToday_ = new QCheckBox(morvaline::texts::kLabel7, dayBox);
    resetToday_->setObjectName(QStringLiteral("resetToday"));
    dayGrid->addWidget(resetToday_, 3, 0, 1, 4);
    auto* sendDay = new QPushButton(texts::kSendDay, dayBox);
    sendDay->setObjectName(QStringLiteral("sendDay"));
    connect(sendDay, &QPushButton::clicked, this, &WeekTab::sendDay);
    dayGrid->addWidget(sendDay, 4, 3);
    lower->addWidget(dayBox);

    auto* passwordBox = new QGroupBox(texts::kPasswordBox, this);
    auto* passwordGrid = new QGridLayout(passwordBox);
    // The pair is made here, once its parent box exists, which is why it is held in an optional.
    password_.emplace(passwordBox, QStringLiteral("password"), QStringLiteral("passwordAgain"));
    passwordGrid->addWidget(new QLabel(morvaline::texts::kLabel2, passwordBox), 0, 0);
    passwordGrid->addWidget(password_->first(), 0, 1);
    passwordGrid->addWidget(new QLabel(morvaline::texts::kLabel6, passwordBox), 1, 0);
    passwordGrid->addWidget(password_->again(), 1, 1);
    auto* sendPassword = new QPushButton(morvaline::texts::kCmdNeuPass, passwordBox);
    sendPassword->setObjectName(QStringLiteral("sendPassword"));
    connect(sendPassword, &QPushButton::clicked, this, &WeekTab::sendPassword);
    passwordGrid->addWidget(sendPassword, 2, 1);
    lower->addWidget(passwordBox);
    layout->addLayout(lower);
    layout->addStretch(1);
}

// A day's duration and interval boxes are editable only while its own box is checked; their texts
// are kept either way, so unchecking and rechecking loses nothing, and week() ignores the texts of
// an unchecked day.
void WeekTab::enableRow(const DayRow& row) {
    const bool own = row.own->isChecked();
    row.duration->setEnabled(own);
    for (int i = 0; i < kMostIntervals; ++i) {
        row.from.at(std::size_t(i))->setEnabled(own);
        row.to.at(std::size_t(i))->setEnabled(own);
    }
}

// Only remembers the user that later sends are addressed to; the boxes keep their contents until
// showUser fills them.
void WeekTab::setChild(const QString& user) {
    child_ = user;
}

// The reset box is always cleared and the password boxes emptied, so neither carries over from one
// shown child to the next; a week that fails to decode is reported and shown as a default
// WeekRules instead.
void WeekTab::showUser(const QVariantMap& details) {
    dayFrom_->setText(details.value(QStringLiteral("from")).toString());
    dayTo_->setText(details.value(QStringLiteral("to")).toString());
    dayDuration_->setText(details.value(QStringLiteral("dayDuration")).toString());
    clockLock_->setChecked(details.value(QStringLiteral("clockLock")).toBool());
    resetToday_->setChecked(false);
    password_->clear();
    const WeekReading reading =
        DecodeWeek(details.value(QStringLiteral("week")).toString().toUtf8());
    const WeekRules week = reading.week.value_or(WeekRules());
    if (!reading.week)
        Q_EMIT said(texts::kWeekFault.arg(reading.faultText()), true);
    // A day with a rule gets its box checked and its texts filled; interval boxes past the rule's
    // intervals are emptied, and a rule with more than kMostIntervals intervals shows only the
    // first kMostIntervals.
    for (std::size_t d = 0; d < days_.size(); ++d) {
        const DayRow& row = days_.at(d);
        const std::optional<DayRule>& rule = week.days.at(d);
        row.own->setChecked(rule.has_value());
        row.duration->setText(rule ? ClockText(rule->durationSeconds) : QString());
        for (int i = 0; i < kMostIntervals; ++i) {
            const bool has = rule && i < rule->intervals.size();
            row.from.at(std::size_t(i))
                ->setText(has ? ClockText(rule->intervals.at(i).from) : QString());
            row.to.at(std::size_t(i))
                ->setText(has ? ClockText(rule->intervals.at(i).to) : QString());
        }
        enableRow(row);
    }
    showAtZero(week.atZero);
}

void WeekTab::showAtZero(const AtZero& atZero) {
    // The combo index is the EndAction value itself. The grace box is enabled here too, because
    // setting the index the combo already has emits no currentIndexChanged, so the connected
    // lambda would not run.
    atZero_->setCurrentIndex(int(atZero.action));
    lockGrace_->setValue(atZero.lockGraceMinutes);
    lockGrace_->setEnabled(atZero.action == EndAction::Lock);
    pauseWhenLocked_->setChecked(atZero.pauseWhenLocked);
    pauseWhenIdle_->setValue(atZero.pauseWhenIdleMinutes);
}

std::variant<WeekRules, QString> WeekTab::week() const {
    WeekRules week;
    // An index outside the enum, such as -1 for an empty combo, is clamped to 0..Lock before the
    // cast.
    week.atZero.action = EndAction(std::clamp(atZero_->currentIndex(), 0, int(EndAction::Lock)));
    week.atZero.lockGraceMinutes = lockGrace_->value();
    week.atZero.pauseWhenLocked = pauseWhenLocked_->isChecked();
    week.atZero.pauseWhenIdleMinutes = pauseWhenIdle_->value();
    // Unchecked days are skipped and stay as WeekRules leaves them; the first fault found, in day
    // order and then interval order, is returned at once as the text to show.
    for (std::size_t d = 0; d < days_.size(); ++d) {
        const DayRow& row = days_.at(d);
        if (!row.own->isChecked())
            continue;
        const QString& name = kDayNames.at(d);
        const auto duration = Seconds(row.duration->text());
        if (!duration)
            return texts::kBadDuration.arg(name);
        DayRule day;
        day.durationSeconds = *duration;
        for (int i = 0; i < kMostIntervals; ++i) {
            const QString from = row.from.at(std::size_t(i))->text();
            const QString to = row.to.at(std::size_t(i))->text();
            // A pair with both boxes empty is passed over, so gaps are allowed: intervals 1 and 3
            // may be set with 2 left empty, and then 3 is appended second. A pair with only one
            // box filled gives kBadInterval.
            if (from.isEmpty() && to.isEmpty())
                continue;
            const auto start = Seconds(from);
            const auto end = Seconds(to);
            if (!start || !end)
                return texts::kBadInterval.arg(name).arg(i + 1);
            const PlayInterval next{*start, *end};
            // Each interval is checked only against those already appended for the day, and a
            // reversed or overlapping pair is reported with its own 1-based number.
            switch (CheckNextInterval(day.intervals, next)) {
                case IntervalFault::EndsBeforeBegins:
                    return texts::kIntervalReversed.arg(name).arg(i + 1);
                case IntervalFault::OverlapsPrevious:
                    return texts::kIntervalOverlaps.arg(name).arg(i + 1);
                case IntervalFault::None:
                    break;
            }
            day.intervals.append(next);
        }
        // A day is kept only after LacksIntervals has passed the finished rule.
        if (LacksIntervals(day))
            return texts::kNoIntervals.arg(name);
        week.days.at(d) = day;
    }
    return week;
}

void WeekTab::sendWeek() {
    // A fault found by week() is shown and nothing is sent.
    const auto checked = week();
    if (const auto* fault = std::get_if<QString>(&checked)) {
        Q_EMIT said(*fault, true);
        return;
    }
    const WeekRules& rules = std::get<WeekRules>(checked);
    const QString text = QString::fromLatin1(EncodeWeek(rules));
    link_.change(QStringLiteral("SetWeek"), {child_, text},
                 [this, removed = rules == WeekRules()](const QDBusMessage&) {
                     Q_EMIT said(removed ? texts::kWeekRemoved : texts::kWeekStored, false);
                     Q_EMIT changed();
                 });
}

namespace {

// The settings dialog's own words for what it refuses.
QString AnswerText(SettingsAnswer answer) {
    // SaveFailed, NotAllowed and any number outside the enum all fall through to kSaveFailed.
    switch (answer) {
        case SettingsAnswer::Stored:
            return texts::kDayStored;
        case SettingsAnswer::FromTooShort:
            return morvaline::texts::kFromTooShort;
        case SettingsAnswer::ToTooShort:
            return morvaline::texts::kToTooShort;
        case SettingsAnswer::DurationTooShort:
            return morvaline::texts::kDurationTooShort;
        case SettingsAnswer::FromNotBeforeTo:
            return morvaline::texts::kPleaseCorrect + morvaline::texts::kFromAfterTo;
        case SettingsAnswer::DurationTooLong:
            return morvaline::texts::kPleaseCorrect + morvaline::texts::kDurationTooLong;
        case SettingsAnswer::BadPassword:
            return texts::kPasswordEmpty;
        case SettingsAnswer::SaveFailed:
        case SettingsAnswer::NotAllowed:
            break;
    }
    return texts::kSaveFailed;
}

}  // namespace

void WeekTab::sendDay() {
    // The boxes' texts go as typed, with no check here; the service's SettingsAnswer, the reply's
    // first argument, says what it refused.
    const QVariantMap values{{QStringLiteral("from"), dayFrom_->text()},
                             {QStringLiteral("to"), dayTo_->text()},
                             {QStringLiteral("duration"), dayDuration_->text()},
                             {QStringLiteral("clockLock"), clockLock_->isChecked()},
                             {QStringLiteral("resetToday"), resetToday_->isChecked()}};
    link_.change(QStringLiteral("SetDay"), {child_, values}, [this](const QDBusMessage& reply) {
        const auto answer = SettingsAnswer(reply.arguments().value(0).toInt());
        // Any answer but Stored is shown as a fault, and only Stored emits changed.
        Q_EMIT said(AnswerText(answer), answer != SettingsAnswer::Stored);
        if (answer == SettingsAnswer::Stored)
            Q_EMIT changed();
    });
}

void WeekTab::sendPassword() {
    QString fault;
    // Gives no value, with the reason in fault, when the pair is refused; then nothing is sent.
    const std::optional<QString> password = password_->password(&fault);
    if (!password) {
        Q_EMIT said(fault, true);
        return;
    }
    const QVariantMap values{{QStringLiteral("password"), *password}};
    // The password rides SetDay alone in its map; the boxes are cleared only once it is stored, so
    // a refused attempt keeps what was typed.
    link_.change(QStringLiteral("SetDay"), {child_, values}, [this](const QDBusMessage& reply) {
        const auto answer = SettingsAnswer(reply.arguments().value(0).toInt());
        if (answer == SettingsAnswer::Stored) {
            password_->clear();
            Q_EMIT said(texts::kPasswordStored, false);
        } else {
            Q_EMIT said(AnswerText(answer), true);
        }
    });
}

}  // namespace morvaline::parent
