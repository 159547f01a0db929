// CheckAccess fed any slot texts and any moment: no crash, play never allowed outside the
// interval, the remaining text always in its form.
#include "fakes/fakeclock.h"
#include "timerules/checkaccess.h"
#include "timerules/clocktext.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace morvaline;

namespace {

SettingsStore& Store() {
    static SettingsStore* store = [] {
        auto* s = new SettingsStore;
        // Memory-backed when possible: a new day saves, and a disk flush per input is slow.
        const QDir base(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                  : QDir::tempPath());
        const QString folder = base.filePath(
            QStringLiteral("morvaline-fuzz-%1").arg(QCoreApplication::applicationPid()));
        if (!s->EnsureSettingsFile(folder))
            std::abort();
        return s;
    }();
    return *store;
}

int Seconds(const QString& slot, Slot which) {
    const auto value = ReadClockText(slot);
    return value ? value->totalSeconds() : ReadClockText(DefaultSlot(which))->totalSeconds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    qint64 moment = 0;
    std::memcpy(&moment, data, 8);
    // Any instant from 1970 to about 2100.
    moment = static_cast<qint64>(static_cast<quint64>(moment) % (4102444800000ULL));
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 8), static_cast<qsizetype>(size - 8))
            .split('\n');
    SettingsStore& store = Store();
    const Slot slots[] = {DailyDuration, AllowedFrom, AllowedTo, LastDate, RemainingToday};
    for (int i = 0; i < 5; ++i)
        store.table[slots[i]] = QString::fromLatin1(parts.value(i));

    test::FakeClock clock;
    clock.wall = moment;
    if (parts.size() > 5)
        clock.separator = QString::fromLatin1(parts.at(5).left(1));
    const AccessResult result = CheckAccess(store, clock);

    const QTime now = clock.localNow().time();
    const int nowSeconds = now.hour() * 3600 + now.minute() * 60 + now.second();
    const bool inside = nowSeconds > Seconds(store.table[AllowedFrom], AllowedFrom) &&
                        nowSeconds < Seconds(store.table[AllowedTo], AllowedTo);
    if (result.Allowed && !inside)
        std::abort();
    static const QRegularExpression form(QStringLiteral(R"(^[ -]\d+h [ -]\d+m [ -]\d+s$)"));
    if (!form.match(result.RemainingText).hasMatch())
        std::abort();
    return 0;
}
