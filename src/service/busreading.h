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
// it, so reading never stops: what the bus holds for the service (its queue, 127 MiB, and
// messages of at most 32 MiB) is taken as fast as it comes, the service's own thread releases
// each call as soon as it has answered it, and nothing for the service (logind's signals
// among it) is refused for a full queue.
void KeepReading(QDBusConnection& bus);

}  // namespace morvaline::service
