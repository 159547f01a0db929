/*
 * Decides whether play may start now. The day's rule is the week's own for the date when there is
 * one, and otherwise the settings' day texts. CheckAccess combines that rule with the day account.
 * AccessNow and LookAtDay run the check on the settings at the clock's local time. Only LookAtDay
 * puts a new day's refilled account back into the settings.
 */
#include "checkaccess.h"

#include "clocktext.h"

namespace morvaline {

QString FormatRemaining(qint64 seconds) {
    // Division truncates toward zero, so every part takes the total's sign: 4500 gives " 1h  15m
    // 0s" and -90 gives " 0h -1m -30s".
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds - h * 3600) / 60;
    const qint64 s = seconds - h * 3600 - m * 60;
    const auto signed_ = [](qint64 v) {
        return v < 0 ? QString::number(v) : QLatin1Char(' ') + QString::number(v);
    };
    return signed_(h) + QLatin1String("h ") + signed_(m) + QLatin1String("m ") + signed_(s) +
           QLatin1Char('s');
}

bool SameDayText(const QDate& a, const QDate& b) {
    // Only day, month and year modulo 100 are compared, so dates a century apart count as the same
    // day.
    return a.day() == b.day() && a.month() == b.month() && a.year() % 100 == b.year() % 100;
}

DayRule SettingsDay(const QString& from, const QString& to, const QString& duration) {
    static const DayTexts defaults = SettingsStore::WithDefaults().day();
    const auto seconds = [](const QString& text, const QString& fallback) {
        if (const auto value = ReadClockText(text))
            return value->totalSeconds();
        // The fallback is dereferenced unchecked, so the default texts must read as clock texts.
        return ReadClockText(fallback)->totalSeconds();
    };
    return DayRule{seconds(duration, defaults.duration),
                   {PlayInterval{seconds(from, defaults.from), seconds(to, defaults.to)}}};
}

DayRule SettingsDay(const DayTexts& day) {
    return SettingsDay(day.from, day.to, day.duration);
}

DayRule RuleOfDay(const DayTexts& settingsDay, const WeekRules& week, const QDate& date) {
    if (const auto& own = week.on(date))
        return *own;
    return SettingsDay(settingsDay);
}

bool InsideInterval(const DayRule& rule, int secondOfDay) {
    for (const PlayInterval& interval : rule.intervals) {
        // Both ends are excluded: with an interval of 28,800 to 36,000, second 28,800 is refused
        // and 28,801 allowed.
        if (secondOfDay > interval.from && secondOfDay < interval.to)
            return true;
    }
    return false;
}

AccessResult CheckAccess(const DayRule& today, const DayAccount& account, const QDateTime& now) {
    AccessResult result;
    result.Today = today;
    result.Account = account;
    result.NewDay = !SameDayText(account.day, now.date());
    // The account is replaced, not adjusted. Yesterday's account with -300 seconds left becomes
    // today's with the full duration, so an overdraw is not carried over.
    if (result.NewDay)
        result.Account = DayAccount{now.date(), today.durationSeconds};
    const QTime time = now.time();
    // Local time of now, whole seconds only; milliseconds are dropped.
    const int second = time.hour() * 3600 + time.minute() * 60 + time.second();
    // Zero or negative time left refuses play even inside an interval.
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

AccessResult AccessNow(const SettingsStore& settings, const WeekRules& week,
                       const sys::Clock& clock) {
    return CheckAccess(SettingsDay(settings.day()), week, settings.account(), clock.localNow());
}

AccessResult LookAtDay(SettingsStore& settings, const WeekRules& week, const sys::Clock& clock) {
    const AccessResult result = AccessNow(settings, week, clock);
    if (result.NewDay)
        settings.openDay(result.Account, clock.dateSeparator());
    return result;
}

}  // namespace morvaline
