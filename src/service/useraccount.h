#pragma once

#include "settings/settingsstore.h"
#include "settings/weekfile.h"
#include "timerules/clock.h"
#include "timerules/checkaccess.h"
#include "timerules/playaccount.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

namespace morvaline::service {

// One guarded user: the settings in the service's own folder, and the play time, counted by
// the service while a period runs, whatever happens to the window.
class UserAccount : public QObject {
    Q_OBJECT

public:
    UserAccount(QString user, QString folder, const sys::Clock& clock, QObject* parent = nullptr);

    const QString& user() const { return user_; }
    SettingsStore& store() { return store_; }

    // Reads the file; false when it cannot be read (the user is then not guarded).
    bool load();
    // Guarded sessions: the parent's autostart switch on.
    bool guarded() const;

    // Whether play may start now by today's rule; the week file is looked at again first.
    AccessResult access();
    // The family's week in force (empty: the settings' day every day).
    const WeekRules& week();
    bool playing() const { return account_.playing(); }
    // Starts a play period if play is allowed now.
    bool startPlay();
    // Ends the period, with the time used saved; gives what is left.
    qint64 pausePlay();
    // Seconds left today, counted to this moment.
    qint64 remaining();
    // The same to the millisecond: the part of a second already played is taken off.
    qint64 remainingMs();
    // When a running period's time is up, on the monotonic clock.
    std::optional<qint64> endMs() const { return account_.endMs(); }
    // Saves what is left (the period goes on).
    bool save();

    // At endMs() (the service's deadlines wake for it): time up is said.
    void checkTime();

Q_SIGNALS:
    void timeUp();

private:
    QString user_;
    QString folder_;
    const sys::Clock& clock_;
    SettingsStore store_;
    WeekFile week_;
    PlayAccount account_{store_.table};
    struct FileStamp {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp&) const = default;
    };
    bool loaded_ = false;
    FileStamp stamp_;
    QTimer saveTimer_;
};

}  // namespace morvaline::service
