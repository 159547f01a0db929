#pragma once

#include <QLoggingCategory>

namespace morvaline::guard {
// The windows' side of the rules: a service that does not answer.
Q_DECLARE_LOGGING_CATEGORY(lcGuard)
}  // namespace morvaline::guard
