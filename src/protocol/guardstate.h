#pragma once

#include "settings/dayrule.h"

#include <QString>
#include <QVariantMap>

namespace morvaline::protocol {

// A guarded session as the service tells it to its windows (GetState and the State signal):
// the one place where the keys of the a{sv} are spelled.
struct GuardState {
    bool guarded = false;  // a session the service guards; nothing else is then said
    bool free = false;     // a parent freed it with "Вход" (or by cancelling the settings)
    bool playing = false;
    bool settingsOpen = false;
    // The start deadline: whether it runs, the milliseconds left when told, and the counter.
    bool deadlineRuns = false;
    qint64 offMs = 0;
    int offSeconds = 0;
    // The play time left when told: whole seconds as the file has them, and to the millisecond.
    qint64 remaining = 0;
    qint64 remainingMs = 0;
    bool allowed = false;
    QString remainingText;
    // The settings a window shows (never the password).
    QString from;
    QString to;
    QString duration;
    QString lastDate;
    bool clockLock = false;
    bool autoStart = false;
    // The family's week in force, so that a window shows today's rule and opens a new day as
    // the service does.
    WeekRules week;

    QVariantMap toMap() const;
    // Keys missing or of another type keep their defaults.
    static GuardState fromMap(const QVariantMap& map);

    bool operator==(const GuardState&) const = default;
};

}  // namespace morvaline::protocol
