/*
 * Sets the wall clock, first through the direct setter and then, if that declines, through
 * timedated's SetTime over D-Bus. The D-Bus call blocks up to five seconds and never prompts the
 * user. A refusal is logged and returns false.
 */
#include "linuxclocksetter.h"
#include "logging.h"

#include <QDBusMessage>
#include <QTextStream>

#include <time.h>

namespace morvaline::sys {

LinuxClockSetter::LinuxClockSetter(QDBusConnection bus, DirectSetter direct)
    : bus_(std::move(bus)), direct_(std::move(direct)) {}

bool LinuxClockSetter::setWallMs(qint64 msSinceEpoch) {
    if (direct_ && direct_(msSinceEpoch))
        return true;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // usec_utc, relative, interactive
    message.setArguments({QVariant::fromValue<qint64>(msSinceEpoch * 1000), false, false});
    message.setInteractiveAuthorizationAllowed(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCWarning(lcSystem).noquote() << "setting the clock refused:" << reply.errorName()
                                  << reply.errorMessage();
    return false;
}

bool SetRealtimeClock(qint64 msSinceEpoch) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(msSinceEpoch / 1000);
    // The remainder becomes nanoseconds: 1500 ms gives 1 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>((msSinceEpoch % 1000) * 1000000);
    return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

}  // namespace morvaline::sys
