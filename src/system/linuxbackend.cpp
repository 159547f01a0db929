/*
 * Builds the real machine's parts once and hands them, together with the settings folder named
 * morvaline, to a Platform.
 */
#include "linuxbackend.h"

#include "settingsfolder.h"

#include <QApplication>

namespace morvaline::sys {

// The clock setter and logind share the system bus; the clock setter tries clock_settime before
// timedated.
LinuxBackend::LinuxBackend()
    : clockSetter_(QDBusConnection::systemBus(), &SetRealtimeClock),
      beeper_(&QApplication::beep),
      power_(QDBusConnection::systemBus()) {}

Platform LinuxBackend::platform() {
    return Platform{
        clock_,     clockSetter_, beeper_,   power_,
        autoStart_, clockWatch_,  notifier_, SettingsFolder(QStringLiteral("morvaline"))};
}

}  // namespace morvaline::sys
