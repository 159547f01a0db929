#pragma once

#include <QString>

namespace morvaline::sys {

// Asking the system to lock or end one login session. Each request answers whether the system
// took it; what it did comes later, as the session's hints or its end.
class SessionControl {
public:
    virtual ~SessionControl() = default;
    // A signal to the session's own locker; nothing locks where there is none.
    virtual bool lockSession(const QString& id) = 0;
    // The session's processes are asked to end.
    virtual bool terminateSession(const QString& id) = 0;
    // The session's processes are killed.
    virtual bool killSession(const QString& id) = 0;
};

}  // namespace morvaline::sys
