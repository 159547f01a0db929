#pragma once

#include "guard/guardrules.h"
#include "system/platform.h"

#include <QString>

#include <memory>

class QApplication;

namespace morvaline {

// Before the application is made: in a Wayland session with XWayland, and no platform chosen
// by the user, asks Qt for X11. Native Wayland does not tell a client that its window was
// minimised or restored, and restoring the remaining-time window is the child's pause.
void PreferXWayland();

// Runs the guard on a platform backend until it ends; returns the exit status.
// `instanceName` names the single-instance lock. Without `rules` the rules run in this process
// on the user's own file.
int RunGuard(QApplication& app, sys::Platform platform, const QString& instanceName,
             std::unique_ptr<guard::GuardRules> rules = nullptr);

}  // namespace morvaline
