/*
 * Defines the rules' logging category, showing info messages and above by default.
 */
#include "logging.h"

namespace morvaline {
Q_LOGGING_CATEGORY(lcRules, "morvaline.rules", QtInfoMsg)
}  // namespace morvaline
