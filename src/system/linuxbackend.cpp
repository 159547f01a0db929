#include "linuxbackend.h"

#include "settingsfolder.h"

#include <QApplication>

namespace morvaline::sys {

void WidgetBeeper::beep() {
    QApplication::beep();
}

LinuxBackend::LinuxBackend()
    : clockSetter_(QDBusConnection::systemBus(), &SetRealtimeClock),
      power_(QDBusConnection::systemBus()) {}

Platform LinuxBackend::platform() {
    return Platform{clock_,
                    clockSetter_,
                    beeper_,
                    power_,
                    autoStart_,
                    clockWatch_,
                    SettingsFolder(QStringLiteral("morvaline"))};
}

}  // namespace morvaline::sys
