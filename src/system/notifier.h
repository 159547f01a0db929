#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace morvaline::sys {

// A choice offered on a notice: the key the program is told, and the label the person reads.
struct NoticeAction {
    QString key;
    QString label;
};

// A desktop notification: one at a time, each shown in place of the one before.
struct Notice {
    QString summary;
    QString body;
    bool critical = false;
    QString sound;  // a freedesktop sound-theme event id
    // The actions offered on the notice, in order.
    QList<NoticeAction> actions;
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
