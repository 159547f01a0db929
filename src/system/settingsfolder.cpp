/*
 * Builds the settings folder path from the user's config location.
 */
#include "settingsfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace morvaline::sys {

QString SettingsFolder(const QString& name) {
    // With XDG_CONFIG_HOME unset, Qt's generic config location is usually ~/.config.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(name);
}

}  // namespace morvaline::sys
