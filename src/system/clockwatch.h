#pragma once

#include "clockchanges.h"

class QSocketNotifier;

namespace morvaline::sys {

// Told by the kernel whenever somebody sets the wall clock (a timerfd armed with
// TFD_TIMER_CANCEL_ON_SET), so a change is seen at once without looking at the clock.
class ClockWatch : public ClockChanges {
    Q_OBJECT

public:
    explicit ClockWatch(QObject* parent = nullptr);
    ~ClockWatch() override;

    bool isActive() const { return fd_ >= 0; }

private:
    bool arm();
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace morvaline::sys
