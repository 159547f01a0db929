#pragma once

#include "playrecord.h"
#include "settings/settingsstore.h"
#include "settings/weekfile.h"
#include "timerules/checkaccess.h"
#include "timerules/clock.h"
#include "timerules/playaccount.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

namespace morvaline::engine {

// One user's play: the settings and the week in the user's folder, today's account, the
// periods counted on the monotonic clock whatever happens to a window, the minute's save and
// time up. The service keeps one per guarded user; the in-process guard one for its user.
class UserAccount : public QObject {
    Q_OBJECT

public:
    // On a settings store of its own.
    UserAccount(QString user, QString folder, const sys::Clock& clock, QObject* parent = nullptr);
    // On `store`, which its owner keeps.
    UserAccount(QString user, QString folder, SettingsStore& store, const sys::Clock& clock,
                QObject* parent = nullptr);
    ~UserAccount() override;

    // The record waits this long after a change before it is written.
    static constexpr int kRecordDelayMs = 5000;

    const QString& user() const { return user_; }
    SettingsStore& store() { return store_; }
    const SettingsStore& store() const { return store_; }

    // Reads the file, again only when somebody else changed it; false when it can be neither
    // read nor created.
    bool load();
    // Guarded sessions: the parent's autostart switch on.
    bool guarded() const;

    // Whether play may start now by today's rule; the week file is looked at again first, and a
    // new day is saved.
    AccessResult access();
    // The family's week in force (empty: the settings' day every day), its file looked at
    // again first; weekInForce() as the last look left it.
    const WeekRules& week();
    const WeekRules& weekInForce() const { return week_.rules(); }
    bool playing() const { return account_.playing(); }
    // Starts a play period if play is allowed now.
    bool startPlay();
    // Ends the period, with the time used saved; gives what is left. `why` goes to the record.
    qint64 pausePlay(PlayRecord::End why = PlayRecord::End::Paused);
    // Extra seconds for today, counted at once (a running period ends that much later) and
    // recorded as granted; gives what is left.
    qint64 grant(qint64 seconds);

    // Up to `seconds` of today's time taken as played without a period (time at the computer
    // nobody started play for), recorded so; gives how much was taken.
    qint64 takeUnplayed(qint64 seconds);

    // Today's account set to `seconds` left, also in a running period (which then ends at that
    // much from now); saved. Not recorded as granted: the parent set the day anew.
    void setLeft(qint64 seconds);

    // The record of play is kept from here on (the service's accounts).
    void keepRecord();
    PlayRecord* record() { return recording_ ? &record_ : nullptr; }
    // The running period's play so far taken into the record (not written yet).
    void noteRunningPlay() {
        if (playing())
            noteRecord(PlayRecord::End::Playing);
    }
    // The record written now if something is not yet.
    void writeRecord();
    // Saved with everything counted so far in the record, written now (the service ends, the
    // machine goes to sleep).
    void saveAll();
    // Seconds left today, counted to this moment.
    qint64 remaining();
    // The same to the millisecond: the part of a second already played is taken off.
    qint64 remainingMs();
    // When a running period's time is up, on the monotonic clock.
    std::optional<qint64> endMs() const { return account_.endMs(); }
    // Saves what is left (the period goes on); a failure is logged and memory stays.
    bool save();
    // The minute's save, when it is due.
    void saveIfDue();

    // At or after endMs(): the period ends, saved as counted (below zero after a late look),
    // and time up is said.
    // Early: nothing.
    void checkTime();

Q_SIGNALS:
    void timeUp();

private:
    UserAccount(QString user, QString folder, SettingsStore* store, const sys::Clock& clock,
                QObject* parent);
    void scheduleSave();
    // "user: " before a line of the journal; nothing in the user's own process.
    QString whose() const;
    // The play counted since the last note goes to the record, on the account's day.
    void noteRecord(PlayRecord::End end);
    qint64 allowanceOf(const QDate& day) const;
    // The day the account is for, where play and grants are recorded.
    QDate recordDay() const;

    QString user_;
    QString folder_;
    const sys::Clock& clock_;
    SettingsStore ownStore_;
    SettingsStore& store_;
    WeekFile week_;
    PlayAccount account_{store_};
    struct FileStamp {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp&) const = default;
    };
    bool loaded_ = false;
    FileStamp stamp_;
    QTimer saveTimer_;
    bool recording_ = false;
    PlayRecord record_;
    qint64 recordedMs_ = 0;  // of the account's play, what the record has
    // The record is written a little after a change, so that a flood of starts and pauses
    // costs one write.
    QTimer recordTimer_;
};

}  // namespace morvaline::engine
