/*
 * Reads and writes "HH.MM" clock texts and formats play time. ReadClockText checks form and range.
 * ClockMinutes trusts the text's shape and is what CheckInterval uses.
 */
#include "clocktext.h"

namespace morvaline {

namespace {

// Callers must make sure both positions exist.
std::optional<int> TwoDigits(const QString& text, int at) {
    const QChar a = text.at(at);
    const QChar b = text.at(at + 1);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') ||
        b > QLatin1Char('9'))
        return std::nullopt;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

}  // namespace

std::optional<ClockValue> ReadClockText(const QString& text) {
    if (text.size() != 5)
        return std::nullopt;
    const auto hours = TwoDigits(text, 0);
    const auto minutes = TwoDigits(text, 3);
    // "23.59" reads; "24.00", "12.60" and the four-character "7.30" are refused.
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return ClockValue{*hours, *minutes};
}

int ClockMinutes(const QString& text) {
    if (text.size() < 5)
        return 0;
    // No range check here: a non-digit pair counts as 0, and "99.99" gives 6,039.
    return TwoDigits(text, 0).value_or(0) * 60 + TwoDigits(text, 3).value_or(0);
}

IntervalCheck CheckInterval(const QString& from, const QString& to, const QString& duration) {
    const int start = ClockMinutes(from);
    const int end = ClockMinutes(to);
    const int length = ClockMinutes(duration);
    // Example: 08.00 to 10.00 with 02.00 gives 480 < 600 and 480 + 120 <= 600, both true.
    return IntervalCheck{start < end, start + length <= end};
}

QString ClockText(int seconds) {
    const int minutes = seconds / 60;
    // 4,530 seconds is 75 minutes and gives "01.15".
    return QStringLiteral("%1.%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString LeftText(qint64 seconds) {
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    // -4,500 gives "-1:15:00"; hours are not padded.
    seconds = seconds < 0 ? -seconds : seconds;
    return sign + QStringLiteral("%1:%2:%3")
                      .arg(seconds / 3600)
                      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace morvaline
