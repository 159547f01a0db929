#pragma once

#include <QString>

namespace morvaline::sys {

// Asking the system to end the session and switch the computer off or restart it.
// Each request answers whether the system accepted it.
class Power {
public:
    virtual ~Power() = default;
    virtual bool requestShutdown() = 0;
    virtual bool requestRestart() = 0;
    // The strongest power-off the system grants without killing processes by hand.
    virtual bool requestForcedShutdown() = 0;
};

// The entry that starts the guard with the desktop session.
class AutoStart {
public:
    virtual ~AutoStart() = default;
    // On: the entry starts `program`; off: the entry stays, starting nothing.
    virtual bool write(bool on, const QString& program) = 0;
};

}  // namespace morvaline::sys
