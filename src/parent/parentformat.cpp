#include "parentformat.h"

#include "parenttexts.h"
#include "timerules/clocktext.h"

#include <cstdlib>

namespace morvaline::parent {

QString LeftText(qint64 seconds) {
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    seconds = std::llabs(seconds);
    return sign + QStringLiteral("%1:%2:%3")
                      .arg(seconds / 3600)
                      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString RuleText(const QVariantMap& user) {
    const QString intervals = user.value(QStringLiteral("intervals")).toString();
    const int duration = user.value(QStringLiteral("duration")).toInt();
    if (intervals.isEmpty() || duration <= 0)
        return texts::kNoPlay;
    return ClockText(duration) + QStringLiteral(" в ") + intervals;
}

QString NowText(const QVariantMap& user) {
    if (!user.value(QStringLiteral("guards")).toBool())
        return texts::kNotGuardingNow;
    if (user.value(QStringLiteral("playing")).toBool())
        return texts::kPlaying;
    if (user.value(QStringLiteral("sessions")).toInt() > 0)
        return texts::kSignedIn;
    return texts::kAway;
}

}  // namespace morvaline::parent
