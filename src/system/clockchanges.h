#pragma once

#include <QObject>

namespace morvaline::sys {

// Tells when somebody has set the wall clock, as the kernel reports it, so that a change is
// seen at once without looking at the clock again and again.
class ClockChanges : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void clockSet();
};

}  // namespace morvaline::sys
