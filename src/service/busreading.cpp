#include "busreading.h"

#include <QDBusConnection>

#include <dbus/dbus.h>

#include <limits>

namespace morvaline::service {

void KeepReading(QDBusConnection& bus) {
    if (auto* connection = static_cast<DBusConnection*>(bus.internalPointer())) {
        dbus_connection_set_max_received_size(connection, std::numeric_limits<long>::max());
        // The same for the file descriptors held (the bus policy lets none through to the
        // service, whose contract has none).
        dbus_connection_set_max_received_unix_fds(connection, std::numeric_limits<long>::max());
    }
}

}  // namespace morvaline::service
