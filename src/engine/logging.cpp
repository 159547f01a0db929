/*
 * Defines the engine's log category; info messages and above show by default.
 */
#include "logging.h"

namespace morvaline::engine {
Q_LOGGING_CATEGORY(lcEngine, "morvaline.engine", QtInfoMsg)
}  // namespace morvaline::engine
