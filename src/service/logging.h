#pragma once

#include <QLoggingCategory>

namespace morvaline::service {
// The service's own lines for the journal: sessions, deadlines, power, settings files.
Q_DECLARE_LOGGING_CATEGORY(lcService)
}  // namespace morvaline::service
