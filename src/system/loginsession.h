#pragma once

#include <QString>
#include <QtGlobal>

namespace morvaline::sys {

// A login session as systemd-logind knows it.
struct LoginSession {
    QString id;
    uint uid = 0;
    QString user;
    // "user" for the sessions a person uses; logind 256 and later also keeps a "manager"
    // session for each user's service manager, and greeters have their own classes.
    QString sessionClass;
    // When logind opened it, on the monotonic clock (microseconds); 0 when it did not say.
    quint64 startedUs = 0;
    // What the session says of itself (its owner may set each): locked, in front on its seat,
    // idle and since when (monotonic microseconds, 0: not said).
    bool locked = false;
    bool active = true;
    bool idle = false;
    quint64 idleSinceUs = 0;

    bool personal() const { return sessionClass.isEmpty() || sessionClass == u"user"; }
};

}  // namespace morvaline::sys
