#include "clockwatch.h"
#include "logging.h"

#include <QSocketNotifier>
#include <QTextStream>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace morvaline::sys {

ClockWatch::ClockWatch(QObject* parent) : ClockChanges(parent) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0 || !arm()) {
        qCWarning(lcSystem).noquote()
            << "no clock-change events from the kernel:" << std::strerror(errno);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockWatch::onReadable);
}

ClockWatch::~ClockWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ClockWatch::arm() {
    // An absolute timer far in the future never fires; the kernel cancels it, and wakes the
    // reader, whenever the wall clock is set.
    itimerspec never{};
    never.it_value.tv_sec = INT32_MAX;
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) == 0;
}

void ClockWatch::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        arm();
        Q_EMIT clockSet();
    }
}

}  // namespace morvaline::sys
