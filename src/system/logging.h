#pragma once

#include <QLoggingCategory>

namespace morvaline::sys {
// What the platform layer was refused or could not do (power, clock, autostart, sound).
Q_DECLARE_LOGGING_CATEGORY(lcSystem)
}  // namespace morvaline::sys
