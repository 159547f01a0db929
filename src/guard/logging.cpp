/*
 * Defines the guard's log category; debug messages stay off unless enabled.
 */
#include "logging.h"

namespace morvaline::guard {
Q_LOGGING_CATEGORY(lcGuard, "morvaline.guard", QtInfoMsg)
}  // namespace morvaline::guard
