/*
 * Keeps asking for a power-off or restart until the process ends. Each attempt tries the polite
 * request first, then the forced power-off. A single-shot timer brings the next attempt: after
 * kRetryMs when both were refused, after kRecheckMs when one was accepted.
 */
#include "poweruntiloff.h"

#include "logging.h"

namespace morvaline::sys {

PowerUntilOff::PowerUntilOff(Power& power, QObject* parent) : QObject(parent), power_(power) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &PowerUntilOff::askNow);
}

void PowerUntilOff::begin(bool restart) {
    // Only the first call counts; a later call cannot switch between power-off and restart.
    if (begun_)
        return;
    begun_ = true;
    restart_ = restart;
    askNow();
}

void PowerUntilOff::askNow() {
    // Before begin() there is nothing to ask for.
    if (!begun_)
        return;
    const bool accepted = restart_ ? (power_.requestRestart() || power_.requestForcedShutdown())
                                   : (power_.requestShutdown() || power_.requestForcedShutdown());
    if (!accepted)
        qCWarning(lcSystem) << "the power-off was refused; asking again in" << kRetryMs / 1000
                            << "s";
    // The timer is always set again, so the asking stops only when the process ends.
    retry_.start(accepted ? kRecheckMs : kRetryMs);
}

}  // namespace morvaline::sys
