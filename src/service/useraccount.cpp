/*
 * Keeps one user's settings in memory and counts their play time on the monotonic clock. load()
 * reads the file again only when its modification time or size changed, and never while a period
 * runs. startPlay() records the start and the seconds left, remaining() counts against them, and
 * pausePlay() or checkTime() ends the period and saves. While playing, a timer saves at intervals,
 * and each save records the file's new stamp so that the service's own writes do not cause a
 * reload.
 */
#include "useraccount.h"

#include "logging.h"
#include "settings/settingstable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace morvaline::service {

UserAccount::UserAccount(QString user, QString folder, const sys::Clock& clock, QObject* parent)
    : QObject(parent), user_(std::move(user)), folder_(std::move(folder)), clock_(clock) {
    // Started by startPlay() and stopped whenever a period ends, so saves repeat only during play.
    saveTimer_.setInterval(kSaveEveryMs);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { save(); });
}

bool UserAccount::load() {
    if (playing_)
        return true;  // memory is the master copy while a period runs
    // Read again only when somebody else changed the file (the parent with --guard).
    const QFileInfo info(QDir(folder_).filePath(QLatin1String(kSettingsFileName)));
    const FileStamp stamp{info.lastModified(), info.size()};
    if (loaded_ && stamp == stamp_)
        return true;
    if (!store_.EnsureSettingsFile(folder_) || !store_.LoadSettings())
        return false;
    loaded_ = true;
    stamp_ = FileStamp{QFileInfo(store_.SettingsPath()).lastModified(),
                       QFileInfo(store_.SettingsPath()).size()};
    return true;
}

bool UserAccount::guarded() const {
    return IsOn(store_.table[AutoStart]);
}

AccessResult UserAccount::access() {
    // Brings the count up to this moment before today's rule is checked.
    if (playing_)
        remaining();
    return CheckAccess(store_, clock_);
}

bool UserAccount::startPlay() {
    if (playing_)
        return true;
    if (!CheckAccess(store_, clock_).Allowed)
        return false;
    playing_ = true;
    // The part of a second that the last pause cut off is carried, not given away.
    startMs_ = clock_.monotonicMs() - carryMs_;
    leftAtStart_ = ReadSeconds(store_.table[RemainingToday]).value_or(0);
    save();
    saveTimer_.start();
    return true;
}

qint64 UserAccount::remaining() {
    if (!playing_)
        return ReadSeconds(store_.table[RemainingToday]).value_or(0);
    const PlayCount count = CountPlay(store_.table, leftAtStart_, startMs_, clock_.monotonicMs());
    carryMs_ = count.carryMs;
    return count.left;
}

qint64 UserAccount::remainingMs() {
    const qint64 left = remaining();
    if (!playing_)
        return left * 1000 - carryMs_;
    return leftAtStart_ * 1000 - (clock_.monotonicMs() - startMs_);
}

std::optional<qint64> UserAccount::endMs() const {
    if (!playing_)
        return std::nullopt;
    return startMs_ + leftAtStart_ * 1000;
}

qint64 UserAccount::pausePlay() {
    if (!playing_)
        return remaining();
    // Counted before playing_ clears, so carryMs_ holds this moment's leftover part of a second.
    const qint64 left = remaining();
    playing_ = false;
    saveTimer_.stop();
    save();
    return left;
}

bool UserAccount::save() {
    if (playing_)
        remaining();
    if (store_.SaveSettings()) {
        const QFileInfo info(store_.SettingsPath());
        // The new stamp makes the next load() see this write as its own and skip reading.
        stamp_ = FileStamp{info.lastModified(), info.size()};
        return true;
    }
    qCWarning(lcService).noquote() << user_ << ":" << store_.error();
    return false;
}

void UserAccount::checkTime() {
    if (!playing_)
        return;
    if (remaining() > 0)
        return;  // early: the service looks again at endMs()
    // Zero is written and saved before timeUp is emitted, so listeners find the time already
    // stored as used.
    store_.table[RemainingToday] = QStringLiteral("0");
    playing_ = false;
    saveTimer_.stop();
    save();
    Q_EMIT timeUp();
}

}  // namespace morvaline::service
