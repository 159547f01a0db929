#include "checkaccess.h"

#include "clocktext.h"

#include <QRegularExpression>
#include <QTextStream>

namespace morvaline {

QString DayText(const QDate& date, const QString& separator) {
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + separator + two(date.month()) + separator + two(date.year() % 100);
}

std::optional<QString> NormalizeDayText(const QString& stored, const QString& separator) {
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{1,2})[^\d](\d{1,2})[^\d](\d{2})$)"));
    const auto match = form.match(stored);
    if (!match.hasMatch())
        return std::nullopt;
    const int yy = match.captured(3).toInt();
    // Two-digit years: 00-29 are this century, 30-99 the last (matters only for 29 February).
    const QDate date(yy < 30 ? 2000 + yy : 1900 + yy, match.captured(2).toInt(),
                     match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return DayText(date, separator);
}

std::optional<qint64> ReadSeconds(const QString& text) {
    static const QRegularExpression form(QStringLiteral(R"(^-?\d{1,15}$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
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

ClockValue ClockSlot(const SettingsTable& table, Slot slot) {
    if (const auto value = ReadClockText(table[slot]))
        return *value;
    return *ReadClockText(DefaultSlot(slot));
}

}  // namespace

AccessResult CheckAccess(SettingsStore& store, const sys::Clock& clock) {
    SettingsTable& table = store.table;
    const QDateTime now = clock.localNow();
    const QString separator = clock.dateSeparator();
    const QString today = DayText(now.date(), separator);
    const QString stored = NormalizeDayText(table[LastDate], separator)
                               .value_or(*NormalizeDayText(DefaultSlot(LastDate), separator));

    if (today != stored) {
        table[RemainingToday] = QString::number(ClockSlot(table, DailyDuration).totalSeconds());
        table[LastDate] = today;
        if (!store.SaveSettings())
            QTextStream(stderr) << "morvaline: " << store.error() << Qt::endl;
    }

    const QTime time = now.time();
    const int nowSeconds = time.hour() * 3600 + time.minute() * 60 + time.second();
    const int from = ClockSlot(table, AllowedFrom).totalSeconds();
    const int to = ClockSlot(table, AllowedTo).totalSeconds();
    const qint64 remaining =
        ReadSeconds(table[RemainingToday]).value_or(*ReadSeconds(DefaultSlot(RemainingToday)));

    return AccessResult{nowSeconds > from && nowSeconds < to && remaining > 0,
                        FormatRemaining(remaining)};
}

}  // namespace morvaline
