/*
 * Defines the service's logging category, enabled from info messages upward.
 */
#include "logging.h"

namespace morvaline::service {
Q_LOGGING_CATEGORY(lcService, "morvalined", QtInfoMsg)
}  // namespace morvaline::service
