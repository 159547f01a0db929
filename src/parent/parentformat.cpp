/*
 * Turns one user's map from the service into the parent's short texts for the day's rule and for
 * what the user is doing now.
 */
#include "parentformat.h"

#include "parenttexts.h"
#include "timerules/clocktext.h"

namespace morvaline::parent {

QString RuleText(const QVariantMap& user) {
    const QString intervals = user.value(QStringLiteral("intervals")).toString();
    const int duration = user.value(QStringLiteral("duration")).toInt();
    // An empty interval text, or a duration of zero or less, means there is no play that day.
    if (intervals.isEmpty() || duration <= 0)
        return texts::kNoPlay;
    return ClockText(duration) + QStringLiteral(" в ") + intervals;
}

QString NowText(const QVariantMap& user) {
    // The checks run in order: not guarded wins over playing, and playing wins over being signed
    // in.
    if (!user.value(QStringLiteral("guards")).toBool())
        return texts::kNotGuardingNow;
    if (user.value(QStringLiteral("playing")).toBool())
        return texts::kPlaying;
    if (user.value(QStringLiteral("sessions")).toInt() > 0)
        return texts::kSignedIn;
    return texts::kAway;
}

}  // namespace morvaline::parent
