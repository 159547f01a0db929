#pragma once

#include <QObject>
#include <QString>

namespace morvaline::sys {
class Notifier;
}

namespace morvaline::parent {

class ParentLink;

// In the parent's session: each child's request for more time as a desktop notification with
// "Разрешить" and "Отказать"; the choice goes to the service as the parent's answer (polkit's
// agent of the session asks for the password where it is needed).
class RequestWatcher : public QObject {
    Q_OBJECT

public:
    RequestWatcher(ParentLink& link, sys::Notifier& notifier, QObject* parent = nullptr);

    // The notification for a request, and the answer for its action's key.
    void onAsked(const QString& user, int minutes);
    void onAction(const QString& key);

Q_SIGNALS:
    // The service took the parent's answer.
    void answered(const QString& user, bool yes);

private:
    ParentLink& link_;
    sys::Notifier& notifier_;
};

}  // namespace morvaline::parent
