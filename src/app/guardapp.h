#pragma once

#include "system/platform.h"

#include <QString>

class QApplication;

namespace morvaline {

// Runs the guard on a platform backend until it ends; returns the exit status.
// `instanceName` names the single-instance lock.
int RunGuard(QApplication& app, sys::Platform platform, const QString& instanceName);

}  // namespace morvaline
