#pragma once

#include <QLoggingCategory>

namespace morvaline {
// The rules and their settings file, wherever they run.
Q_DECLARE_LOGGING_CATEGORY(lcRules)
}  // namespace morvaline
