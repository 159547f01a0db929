#pragma once

#include "guard/guardrules.h"
#include "timerules/checkaccess.h"

#include <QString>

namespace morvaline::ui {

// The main window's lasting panel text: variant A when play is allowed now, B otherwise.
QString ComposePanelText(const AccessResult& access, const guard::ShownSettings& settings,
                         const QString& lineBreak);

// The hint over "Старт": the children's text, and when play is not allowed a warning.
QString StartHintText(bool allowed, const QString& lineBreak);

// The hint over the password box.
QString PasswordHintText(const QString& lineBreak);

}  // namespace morvaline::ui
