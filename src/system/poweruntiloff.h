#pragma once

#include "power.h"

#include <QObject>
#include <QTimer>

namespace morvaline::sys {

// The end of the computer as the service asks for it: the polite request first, then the one
// past every inhibitor (a child's block lock included), and again until the machine is off. A
// refusal (a suspend in progress, say) is never final.
class PowerUntilOff : public QObject {
    Q_OBJECT

public:
    // A refused request is made again this soon; an accepted one that did not end this process
    // after a minute, again then.
    static constexpr int kRetryMs = 5000;
    static constexpr int kRecheckMs = 60 * 1000;

    explicit PowerUntilOff(Power& power, QObject* parent = nullptr);

    // From now on until the process ends: power-off, or restart.
    void begin(bool restart);
    bool begun() const { return begun_; }
    // Asks again at once (the machine is awake again after a refusal during a suspend).
    void askNow();

private:
    Power& power_;
    bool begun_ = false;
    bool restart_ = false;
    QTimer retry_;
};

}  // namespace morvaline::sys
