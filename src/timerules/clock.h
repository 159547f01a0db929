#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace morvaline::sys {

// The machine's clocks, read only.
class Clock {
public:
    virtual ~Clock() = default;

    // The wall clock: milliseconds since the epoch (UTC).
    virtual qint64 wallMs() const = 0;
    // Milliseconds since boot, counting suspend; never jumps when the wall clock is set.
    virtual qint64 bootMs() const = 0;
    // Milliseconds since boot, not counting suspend; never wraps.
    virtual qint64 monotonicMs() const = 0;
    // The separator of the system's short date ("." when the locale has none).
    virtual QString dateSeparator() const = 0;
    // The system's format of a time of day with seconds, for QTime::toString.
    virtual QString timeFormat() const = 0;

    QDateTime localNow() const { return QDateTime::fromMSecsSinceEpoch(wallMs(), Qt::LocalTime); }
};

// Setting the wall clock; the system may refuse.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    virtual bool setWallMs(qint64 msSinceEpoch) = 0;
};

// The short sounds of the guard, as events of the freedesktop sound theme.
enum class Sound {
    Bell,         // "bell": every warning, the pause, the clock notice
    LastSeconds,  // "alarm-clock-elapsed": the last seconds of play
};

// The sound theme's event id of a sound (also the sound hint of a notification).
inline const char* SoundEventId(Sound sound) {
    return sound == Sound::LastSeconds ? "alarm-clock-elapsed" : "bell";
}

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void play(Sound sound) = 0;
    void beep() { play(Sound::Bell); }
};

}  // namespace morvaline::sys
