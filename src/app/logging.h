#pragma once

#include <QLoggingCategory>

namespace morvaline {
// The program's own start: which rules it runs on, the settings it could not load.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
}  // namespace morvaline
