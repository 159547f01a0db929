#include "slottexts.h"

#include "settingstable.h"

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

DayAccount ReadAccount(const QString& lastDate, qint64 secondsLeft) {
    // The defaults are read only for a text that is not in its form: this runs on every mouse
    // move over the main window.
    auto day = StoredDay(lastDate);
    if (!day)
        day = StoredDay(DefaultSlot(LastDate));
    return DayAccount{*day, secondsLeft};
}

}  // namespace morvaline
