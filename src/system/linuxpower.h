#pragma once

#include "power.h"

#include <QDBusConnection>

namespace morvaline::sys {

// Power-off and restart through systemd-logind on the given bus (the system bus in the
// guard). An error reply or no reply is a refusal.
class LinuxPower : public Power {
public:
    explicit LinuxPower(QDBusConnection bus);

    bool requestShutdown() override;
    bool requestRestart() override;
    // Inhibitor locks ignored, as "systemctl poweroff --ignore-inhibitors" asks:
    // PowerOffWithFlags(SKIP_INHIBITORS), flags 0 where that flag is unknown, and
    // PowerOff(false) where PowerOffWithFlags is.
    bool requestForcedShutdown() override;

private:
    bool call(const QString& method, const QVariantList& args, QString* errorName = nullptr);

    QDBusConnection bus_;
};

}  // namespace morvaline::sys
