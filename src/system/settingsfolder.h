#pragma once

#include <QString>

namespace morvaline::sys {

// The folder that holds the settings file: $XDG_CONFIG_HOME/<name>.
QString SettingsFolder(const QString& name);

}  // namespace morvaline::sys
