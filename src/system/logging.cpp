/*
 * Defines the platform layer's logging category, which shows info messages and above by default.
 */
#include "logging.h"

namespace morvaline::sys {
Q_LOGGING_CATEGORY(lcSystem, "morvaline.system", QtInfoMsg)
}  // namespace morvaline::sys
