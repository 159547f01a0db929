/*
 * A second timer for the service's deadlines, running on a thread of its own. The service's thread
 * stores the nearest deadline and the nearest power-off deadline under a mutex and queues rearm on
 * the worker. The worker's single timer emits due at the nearest deadline. If a power-off deadline
 * is still set kGraceMs after its time, the worker calls powerOff itself and repeats every
 * kRetryMs. standDown sets a flag that stops the timer for good.
 */
#include "deadlinewatch.h"

#include "timerules/clock.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace morvaline::service {

Q_LOGGING_CATEGORY(lcWatch, "morvalined.deadline", QtInfoMsg)

class DeadlineWatchWorker : public QObject {
    Q_OBJECT

public:
    // The timer is its child, so that it moves to the watch's thread with it.
    explicit DeadlineWatchWorker(DeadlineWatch& watch) : watch_(watch), timer_(this) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &DeadlineWatchWorker::fire);
    }

public Q_SLOTS:
    // A new nearest deadline: the grace and the retries start again from it.
    void rearm() {
        // Every change of deadlines goes back to Waiting, so a moved deadline is announced again
        // with due before any power-off.
        phase_ = Phase::Waiting;
        arm();
    }

private:
    enum class Phase { Waiting, Grace, Retrying };

    void arm() {
        std::optional<qint64> due;
        std::optional<qint64> off;
        {
            QMutexLocker lock(&watch_.mutex_);
            if (watch_.stoodDown_) {
                timer_.stop();
                return;
            }
            // Copied under the lock and used after it, because setDue may change them from the
            // service's thread at any moment.
            due = watch_.due_;
            off = watch_.powerOffDue_;
        }
        // Told, the service's thread acts on the deadline; the watch waits for one that ends
        // in a power-off, and a moment more.
        const std::optional<qint64> at =
            phase_ == Phase::Waiting
                ? due
                : (off ? std::optional<qint64>(*off + DeadlineWatch::kGraceMs) : std::nullopt);
        if (!at) {
            timer_.stop();
            return;
        }
        const qint64 now = watch_.clock_.monotonicMs();
        // Clamped to 0..24 h: an overdue deadline fires at once, and a far one fits QTimer's int.
        // For example, a deadline 30 h away arms 24 h, and fire re-arms when it wakes early.
        timer_.start(int(std::clamp<qint64>(*at - now, 0, 24LL * 3600 * 1000)));
    }

    void fire() {
        std::optional<qint64> due;
        std::optional<qint64> off;
        {
            QMutexLocker lock(&watch_.mutex_);
            if (watch_.stoodDown_)
                return;
            due = watch_.due_;
            off = watch_.powerOffDue_;
        }
        const qint64 now = watch_.clock_.monotonicMs();
        if (!due)
            return;
        if (now < *due) {
            arm();  // woke early
            return;
        }
        // On the first firing at or after due, Waiting becomes Grace, due is emitted, and the
        // timer aims at powerOffDue + 300 ms. If no setDue resets the phase by then, Grace falls
        // through to Retrying.
        switch (phase_) {
            case Phase::Waiting:
                phase_ = Phase::Grace;
                Q_EMIT watch_.due();
                arm();
                return;
            case Phase::Grace:
                // No power-off deadline, or still inside the grace: arm again, which stops the
                // timer when nothing is set.
                if (!off || now < *off + DeadlineWatch::kGraceMs) {
                    arm();
                    return;
                }
                if (!watch_.powerOff_)
                    return;  // no second line: the service's thread acts when it gets to it
                qCWarning(lcWatch) << "the deadline passed" << now - *due
                                   << "ms ago and the service is busy: powering off from the watch";
                [[fallthrough]];
            case Phase::Retrying:
                phase_ = Phase::Retrying;
                // A false result only logs; the retry timer keeps asking every 5 s until setDue or
                // standDown changes the phase.
                if (!watch_.powerOff_())
                    qCWarning(lcWatch) << "the power-off was refused; asking again in"
                                       << DeadlineWatch::kRetryMs / 1000 << "s";
                timer_.start(DeadlineWatch::kRetryMs);
                return;
        }
    }

    DeadlineWatch& watch_;
    QTimer timer_;
    Phase phase_ = Phase::Waiting;
};

// The worker has no parent, so it can be moved to thread_; deleteLater is connected to the
// thread's end.
DeadlineWatch::DeadlineWatch(const sys::Clock& clock, std::function<bool()> powerOff,
                             QObject* parent)
    : QObject(parent), clock_(clock), powerOff_(std::move(powerOff)) {
    worker_ = new DeadlineWatchWorker(*this);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("deadline watch"));
    thread_.start();
}

DeadlineWatch::~DeadlineWatch() {
    // Quits the worker's event loop and waits, so no timer callback is still reading this object's
    // members when they are destroyed.
    thread_.quit();
    thread_.wait();
}

void DeadlineWatch::setDue(std::optional<qint64> monotonicMs, std::optional<qint64> powerOffMs) {
    {
        QMutexLocker lock(&mutex_);
        // An unchanged pair sends no rearm, which would otherwise reset a grace period already
        // running back to Waiting.
        if ((due_ == monotonicMs && powerOffDue_ == powerOffMs) || stoodDown_)
            return;
        due_ = monotonicMs;
        powerOffDue_ = powerOffMs;
    }
    // Queued, so rearm runs on the worker's thread, where its timer lives.
    QMetaObject::invokeMethod(worker_, "rearm", Qt::QueuedConnection);
}

void DeadlineWatch::standDown() {
    {
        QMutexLocker lock(&mutex_);
        if (stoodDown_)
            return;
        stoodDown_ = true;
    }
    // The rearm makes arm see stoodDown_ and stop the timer.
    QMetaObject::invokeMethod(worker_, "rearm", Qt::QueuedConnection);
}

}  // namespace morvaline::service

#include "deadlinewatch.moc"
