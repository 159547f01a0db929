#pragma once

#include "engine/sessionstate.h"

#include <QString>
#include <QVariantMap>

namespace morvaline::protocol {

// A guarded session as the service tells it to its windows (GetState and the State signal):
// the one place where the keys of the a{sv} are spelled.
struct GuardState : engine::SessionState {
    QVariantMap toMap() const;
    // Keys missing or of another type keep their defaults.
    static GuardState fromMap(const QVariantMap& map);

    bool operator==(const GuardState&) const = default;
};

}  // namespace morvaline::protocol
