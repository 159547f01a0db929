/*
 * Reads the kernel's realtime, boot and monotonic clocks in milliseconds. It also derives a date
 * separator and a time format with seconds from the system locale, scanning the locale's format
 * strings and skipping quoted text.
 */
#include "linuxclock.h"

#include <QLocale>

#include <time.h>

namespace morvaline::sys {

namespace {

qint64 ReadMs(clockid_t id) {
    timespec ts{};
    ::clock_gettime(id, &ts);
    // Nanoseconds are truncated, not rounded: 1.9999 s reads as 1999 ms.
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

qint64 LinuxClock::wallMs() const {
    return ReadMs(CLOCK_REALTIME);
}
qint64 LinuxClock::bootMs() const {
    return ReadMs(CLOCK_BOOTTIME);
}
qint64 LinuxClock::monotonicMs() const {
    return ReadMs(CLOCK_MONOTONIC);
}

QString LinuxClock::dateSeparator() const {
    // Worked out once per process, so later locale changes are not seen.
    static const QString separator =
        DateSeparatorOf(QLocale::system().dateFormat(QLocale::ShortFormat));
    return separator;
}

QString LinuxClock::timeFormat() const {
    static const QString format = TimeFormatOf(QLocale::system().timeFormat(QLocale::LongFormat));
    return format;
}

QString TimeFormatOf(const QString& longTimeFormat) {
    QString format;
    bool inQuote = false;
    for (const QChar c : longTimeFormat) {
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        // Each unquoted 't', the time zone, is dropped while quote marks are kept: "h:mm:ss AP t"
        // gives "h:mm:ss AP" after trimming.
        if (!inQuote && c == QLatin1Char('t'))
            continue;
        format += c;
    }
    format = format.trimmed();
    // A format without seconds gives way to the fixed "HH:mm:ss".
    return format.contains(QLatin1Char('s')) ? format : QStringLiteral("HH:mm:ss");
}

QString DateSeparatorOf(const QString& shortDateFormat) {
    bool inQuote = false;
    bool seenField = false;
    for (const QChar c : shortDateFormat) {
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            seenField = true;
        } else if (seenField && !c.isSpace()) {
            return QString(c);
        }
    }
    return QStringLiteral(".");
}

}  // namespace morvaline::sys
