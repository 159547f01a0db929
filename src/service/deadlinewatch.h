#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>
#include <optional>

namespace morvaline::sys {
class Clock;
}

namespace morvaline::service {

class DeadlineWatchWorker;

// The deadlines' second line, on a thread of its own: when the nearest deadline that ends in a
// power-off has come and the service's own thread has not acted on it within a moment (a flood
// of calls keeping it busy), the watch asks for the power-off itself, and again every few
// seconds until the service takes over. Other deadlines (a session to lock or end, play to
// pause) it only tells the service's thread of. The service tells it both after every change.
class DeadlineWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int kGraceMs = 300;
    static constexpr int kRetryMs = 5000;

    // `powerOff` runs on the watch's thread: it must be safe there.
    DeadlineWatch(const sys::Clock& clock, std::function<bool()> powerOff,
                  QObject* parent = nullptr);
    ~DeadlineWatch() override;

    // The nearest deadline on the monotonic clock (sys::Clock::monotonicMs), and the nearest of
    // those that end in a power-off (none: nothing due). One deadline: it ends in a power-off.
    void setDue(std::optional<qint64> monotonicMs) { setDue(monotonicMs, monotonicMs); }
    void setDue(std::optional<qint64> monotonicMs, std::optional<qint64> powerOffMs);
    // The service ends the computer itself: the watch stands down for good.
    void standDown();

Q_SIGNALS:
    // The nearest deadline has come (sent from the watch's thread).
    void due();

private:
    friend class DeadlineWatchWorker;

    const sys::Clock& clock_;
    std::function<bool()> powerOff_;
    QMutex mutex_;
    std::optional<qint64> due_;
    std::optional<qint64> powerOffDue_;
    bool stoodDown_ = false;
    QThread thread_;
    DeadlineWatchWorker* worker_ = nullptr;
};

}  // namespace morvaline::service
