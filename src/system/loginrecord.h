#pragma once

#include "loginsession.h"

#include <QList>
#include <QObject>

#include <optional>

class QSocketNotifier;
struct sd_login_monitor;

namespace morvaline::sys {

// logind's own record of the sessions (under /run/systemd), read through libsystemd's
// sd-login: it needs no bus, so no traffic on the bus can hide a login from it.
class LoginRecord : public QObject {
    Q_OBJECT

public:
    explicit LoginRecord(QObject* parent = nullptr);
    ~LoginRecord() override;

    // False where logind keeps no record (no systemd: containers, the test buses).
    bool available() const { return monitor_ != nullptr; }
    // The sessions open now; nothing when the record cannot be read.
    std::optional<QList<LoginSession>> sessions() const;

Q_SIGNALS:
    // A session came, changed or went.
    void changed();

private:
    sd_login_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

// The session's start (MONOTONIC=, microseconds) from the text of logind's file of it; 0 when
// it has none.
quint64 StartedUsOf(const QByteArray& sessionFile);

}  // namespace morvaline::sys
