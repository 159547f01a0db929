#pragma once

class QDBusConnection;

namespace morvaline::service {

// libdbus stops reading a connection once the messages read and not yet released pass a limit
// (63 MiB by default), and starts again from whichever thread releases the message that brings
// them below it. QtDBus reads in a thread of its own and releases each call's message in the
// thread of the object it was for (the service's); the restart then comes from the wrong
// thread, QtDBus refuses it ("QSocketNotifier: Socket notifiers cannot be enabled or disabled
// from another thread") and the connection is never read again: a flood of large messages
// that once passed the limit left the service deaf. The limit is set where no flood reaches
// it, so reading never stops and the bus's queue for the service (127 MiB) empties again
// instead of staying full, refusing logind's signals and answers with the rest. The price:
// what was read waits in the service's memory until its thread has answered it.
void KeepReading(QDBusConnection& bus);

}  // namespace morvaline::service
