#pragma once

#include <QLoggingCategory>

namespace morvaline::engine {
// The accounts' own lines: files that cannot be saved, weeks taken or refused.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
}  // namespace morvaline::engine
