#pragma once

#include <QString>

#include <functional>

namespace morvaline::sys {

// A desktop notification: one at a time, each shown in place of the one before.
struct Notice {
    QString summary;
    QString body;
    bool critical = false;
    QString sound;  // a freedesktop sound-theme event id
    // One action offered on the notice (its key and its label); none when empty.
    QString action;
    QString actionLabel;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `notice`, replacing the one shown before.
    virtual void show(const Notice& notice) = 0;
    // Takes the shown notice away, if there is one.
    virtual void withdraw() = 0;

    // Called with the action's key when the person picks the action of a shown notice.
    std::function<void(const QString& action)> actionInvoked;
};

}  // namespace morvaline::sys
