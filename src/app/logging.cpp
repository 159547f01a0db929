/*
 * Defines lcApp under the name morvaline, with info messages and above enabled.
 */
#include "logging.h"

namespace morvaline {
Q_LOGGING_CATEGORY(lcApp, "morvaline", QtInfoMsg)
}  // namespace morvaline
