#pragma once

#include <QString>

namespace morvaline::sys {

// A desktop notification: one at a time, each shown in place of the one before.
struct Notice {
    QString summary;
    QString body;
    bool critical = false;
    QString sound;  // a freedesktop sound-theme event id
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `notice`, replacing the one shown before.
    virtual void show(const Notice& notice) = 0;
    // Takes the shown notice away, if there is one.
    virtual void withdraw() = 0;
};

}  // namespace morvaline::sys
