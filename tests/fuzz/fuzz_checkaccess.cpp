// CheckAccess fed slot texts of every kind, well-formed or not, at any moment. The fuzzer builds
// each text itself and so knows what it means; from that alone it decides whether a new day's
// account must open (with the whole daily duration) and whether play is allowed: inside the
// interval, both ends excluded, and time left. Malformed slots count as the stored defaults.
#include "support/fakeclock.h"
#include "timerules/checkaccess.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace morvaline;

namespace {

// The defaults of a new settings file, as minutes or seconds.
constexpr int kDefaultDurationMinutes = 2 * 60;
constexpr int kDefaultFromMinutes = 7 * 60;
constexpr int kDefaultToMinutes = 23 * 60 + 55;
constexpr qint64 kDefaultRemaining = 0;

// The rule saves nothing, so one settings store in memory does for every input.
SettingsStore& Store() {
    static SettingsStore store;
    return store;
}

// Reads input bytes in order; zeros once they run out.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int byte() { return at < size ? data[at++] : 0; }
    QString rest() {
        QString s;
        while (at < size && data[at] != '\n')
            s += QChar(data[at++]);
        ++at;
        return s;
    }
};

QString Two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A clock slot: well-formed (with any character between hours and minutes) or not. Gives the
// text and the minutes it stands for.
QString ClockSlot(Input& in, int fallbackMinutes, int* minutes) {
    const int kind = in.byte() % 4;
    const int h = in.byte() % 24;
    const int m = in.byte() % 60;
    const char middle = kind == 1 ? ':' : '.';
    if (kind <= 1) {
        *minutes = h * 60 + m;
        return Two(h) + QLatin1Char(middle) + Two(m);
    }
    *minutes = fallbackMinutes;
    if (kind == 2)  // out of range or cut short
        return in.byte() % 2 ? QStringLiteral("%1.%2").arg(24 + h % 76).arg(Two(m))
                             : Two(h) + QLatin1Char('.') + QString::number(m % 10);
    return QLatin1Char('x') + in.rest();  // anything, never a clock text
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    qint64 moment = 0;
    std::memcpy(&moment, data, 8);
    // Any instant from 1970 to about 2100.
    moment = static_cast<qint64>(static_cast<quint64>(moment) % (4102444800000ULL));
    Input in{data + 8, size - 8};

    test::FakeClock clock;
    clock.wall = moment;
    const QString separators = QStringLiteral("./-");
    clock.separator = separators.at(in.byte() % 3);
    const QDate today = clock.localNow().date();
    const QTime now = clock.localNow().time();
    const QString todayText = Two(today.day()) + clock.separator + Two(today.month()) +
                              clock.separator + Two(today.year() % 100);

    int duration = 0, from = 0, to = 0;
    SettingsStore& store = Store();
    store.table[DailyDuration] = ClockSlot(in, kDefaultDurationMinutes, &duration);
    store.table[AllowedFrom] = ClockSlot(in, kDefaultFromMinutes, &from);
    store.table[AllowedTo] = ClockSlot(in, kDefaultToMinutes, &to);

    // The day last counted: today, another day, or no day at all (then the default 01.01.99).
    bool newDay = true;
    switch (in.byte() % 3) {
        case 0:
            store.table[LastDate] = todayText;
            newDay = false;
            break;
        case 1: {
            const QDate other = today.addDays(1 + in.byte() * 97 + in.byte());
            store.table[LastDate] = Two(other.day()) + clock.separator + Two(other.month()) +
                                    clock.separator + Two(other.year() % 100);
            newDay = store.table[LastDate] != todayText;  // a century on looks the same
            break;
        }
        default:
            store.table[LastDate] = QLatin1Char('?') + in.rest();
            newDay = todayText != QStringLiteral("01") + clock.separator + QStringLiteral("01") +
                                      clock.separator + QStringLiteral("99");
    }

    // The seconds left: a number (negative once play ran late), or no number.
    qint64 remaining = kDefaultRemaining;
    const int remainingKind = in.byte() % 3;
    if (remainingKind < 2) {
        remaining = (in.byte() << 8 | in.byte()) * (remainingKind == 0 ? 1 : -1);
        store.table[RemainingToday] = QString::number(remaining);
    } else {
        store.table[RemainingToday] = QLatin1Char('s') + in.rest();
    }

    const QString durationBefore = store.table[DailyDuration];
    const QString remainingBefore = store.table[RemainingToday];
    const AccessResult result = LookAtDay(store, {}, clock);

    if (result.NewDay != newDay)
        std::abort();
    if (newDay) {
        remaining = qint64(duration) * 60;
        if (store.table[RemainingToday] != QString::number(remaining) ||
            store.table[LastDate] != todayText)
            std::abort();
    } else if (store.table[RemainingToday] != remainingBefore) {
        std::abort();
    }
    if (store.table[DailyDuration] != durationBefore)
        std::abort();

    const int s = now.hour() * 3600 + now.minute() * 60 + now.second();
    const bool inside = s > from * 60 && s < to * 60;
    if (result.Allowed != (inside && remaining > 0))
        std::abort();
    static const QRegularExpression form(QStringLiteral(R"(^[ -]\d+h [ -]\d+m [ -]\d+s$)"));
    if (!form.match(result.RemainingText).hasMatch())
        std::abort();
    return 0;
}
