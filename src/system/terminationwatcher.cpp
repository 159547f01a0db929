/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal using a socket pair. The handler only writes
 * the signal number as one byte into one end. A QSocketNotifier on the other end reads the byte in
 * the event loop and emits terminationRequested.
 */
#include "terminationwatcher.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace morvaline::sys {

namespace {
// The pair is shared by every watcher and created only once, because the handler can reach only
// global state.
int gPipe[2] = {-1, -1};
}

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    // When the pair cannot be made, neither the notifier nor the handlers are set up.
    if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);
    struct sigaction action {};
    action.sa_handler = &TerminationWatcher::handle;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts carry on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher() {
    // The default handlers come back, so a later signal ends the process as usual.
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, SIG_DFL);
}

void TerminationWatcher::handle(int signalNumber) {
    const char byte = static_cast<char>(signalNumber);
    // The handler only writes, since write is safe to call inside a signal handler. A failed write
    // is ignored.
    [[maybe_unused]] const auto written = ::write(gPipe[0], &byte, 1);
}

void TerminationWatcher::readSignal() {
    char byte = 0;
    // One byte is read per notification; a byte still waiting makes the notifier fire again.
    if (::read(gPipe[1], &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}

}  // namespace morvaline::sys
