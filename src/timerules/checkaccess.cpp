#include "checkaccess.h"

#include "clocktext.h"

namespace morvaline {

QString DayText(const QDate& date, const QString& separator) {
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + separator + two(date.month()) + separator + two(date.year() % 100);
}

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads a run of one to `most` digits at `at`; moves `at` past it.
std::optional<int> Digits(const QString& text, qsizetype& at, int most) {
    int value = 0;
    int count = 0;
    while (at < text.size() && IsDigit(text.at(at)) && count < most + 1) {
        value = value * 10 + (text.at(at).unicode() - '0');
        ++at;
        ++count;
    }
    if (count < 1 || count > most)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<QString> NormalizeDayText(const QString& stored, const QString& separator) {
    // Day, month and a two-digit year, separated by any one non-digit each.
    qsizetype at = 0;
    const auto day = Digits(stored, at, 2);
    if (!day || at >= stored.size() || IsDigit(stored.at(at)))
        return std::nullopt;
    ++at;
    const auto month = Digits(stored, at, 2);
    if (!month || at >= stored.size() || IsDigit(stored.at(at)))
        return std::nullopt;
    ++at;
    const qsizetype yearAt = at;
    const auto yy = Digits(stored, at, 2);
    if (!yy || at != stored.size() || at - yearAt != 2)
        return std::nullopt;
    // Two-digit years: 00-29 are this century, 30-99 the last (matters only for 29 February).
    const QDate date(*yy < 30 ? 2000 + *yy : 1900 + *yy, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return DayText(date, separator);
}

std::optional<qint64> ReadSeconds(const QString& text) {
    const qsizetype digits = text.size() - (text.startsWith(QLatin1Char('-')) ? 1 : 0);
    if (digits < 1 || digits > 15)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    for (qsizetype i = text.size() - digits; i < text.size(); ++i) {
        if (!IsDigit(text.at(i)))
            return std::nullopt;
    }
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString FormatRemaining(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds - h * 3600) / 60;
    const qint64 s = seconds - h * 3600 - m * 60;
    const auto signed_ = [](qint64 v) {
        return v < 0 ? QString::number(v) : QLatin1Char(' ') + QString::number(v);
    };
    return signed_(h) + QLatin1String("h ") + signed_(m) + QLatin1String("m ") + signed_(s) +
           QLatin1Char('s');
}

namespace {

std::optional<QDate> StoredDay(const QString& text) {
    // The separator read back is the one written; any will do for the date.
    const auto normal = NormalizeDayText(text, QStringLiteral("."));
    if (!normal)
        return std::nullopt;
    const int yy = normal->mid(6, 2).toInt();
    return QDate(yy < 30 ? 2000 + yy : 1900 + yy, normal->mid(3, 2).toInt(),
                 normal->left(2).toInt());
}

}  // namespace

bool SameDayText(const QDate& a, const QDate& b) {
    return a.day() == b.day() && a.month() == b.month() && a.year() % 100 == b.year() % 100;
}

DayRule SettingsDay(const QString& from, const QString& to, const QString& duration) {
    const auto seconds = [](const QString& text, Slot slot) {
        if (const auto value = ReadClockText(text))
            return value->totalSeconds();
        return ReadClockText(DefaultSlot(slot))->totalSeconds();
    };
    return DayRule{seconds(duration, DailyDuration),
                   {PlayInterval{seconds(from, AllowedFrom), seconds(to, AllowedTo)}}};
}

DayRule SettingsDay(const SettingsTable& table) {
    return SettingsDay(table[AllowedFrom], table[AllowedTo], table[DailyDuration]);
}

DayRule RuleOfDay(const SettingsTable& table, const WeekRules& week, const QDate& date) {
    if (const auto& own = week.on(date))
        return *own;
    return SettingsDay(table);
}

bool InsideInterval(const DayRule& rule, int secondOfDay) {
    for (const PlayInterval& interval : rule.intervals) {
        if (secondOfDay > interval.from && secondOfDay < interval.to)
            return true;
    }
    return false;
}

DayAccount ReadAccount(const QString& lastDate, qint64 secondsLeft) {
    // The defaults are read only for a text that is not in its form: this runs on every mouse
    // move over the main window.
    auto day = StoredDay(lastDate);
    if (!day)
        day = StoredDay(DefaultSlot(LastDate));
    return DayAccount{*day, secondsLeft};
}

DayAccount ReadAccount(const SettingsTable& table) {
    auto left = ReadSeconds(table[RemainingToday]);
    if (!left)
        left = ReadSeconds(DefaultSlot(RemainingToday));
    return ReadAccount(table[LastDate], *left);
}

AccessResult CheckAccess(const DayRule& today, const DayAccount& account, const QDateTime& now) {
    AccessResult result;
    result.Today = today;
    result.Account = account;
    result.NewDay = !SameDayText(account.day, now.date());
    if (result.NewDay)
        result.Account = DayAccount{now.date(), today.durationSeconds};
    const QTime time = now.time();
    const int second = time.hour() * 3600 + time.minute() * 60 + time.second();
    result.Allowed = InsideInterval(today, second) && result.Account.secondsLeft > 0;
    result.RemainingText = FormatRemaining(result.Account.secondsLeft);
    return result;
}

AccessResult CheckAccess(const DayRule& settingsDay, const WeekRules& week,
                         const DayAccount& account, const QDateTime& now) {
    const auto& own = week.on(now.date());
    AccessResult result = CheckAccess(own ? *own : settingsDay, account, now);
    result.FromWeek = own.has_value();
    return result;
}

AccessResult LookAtDay(SettingsTable& table, const WeekRules& week, const sys::Clock& clock) {
    const QDateTime now = clock.localNow();
    const QString separator = clock.dateSeparator();
    const AccessResult result = CheckAccess(SettingsDay(table), week, ReadAccount(table), now);
    if (result.NewDay) {
        table[RemainingToday] = QString::number(result.Account.secondsLeft);
        table[LastDate] = DayText(now.date(), separator);
    }
    return result;
}

}  // namespace morvaline
