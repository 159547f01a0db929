#include "useraccount.h"

#include "logging.h"
#include "settings/settingstable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace morvaline::engine {

UserAccount::UserAccount(QString user, QString folder, const sys::Clock& clock, QObject* parent)
    : UserAccount(std::move(user), std::move(folder), nullptr, clock, parent) {}

UserAccount::UserAccount(QString user, QString folder, SettingsStore& store,
                         const sys::Clock& clock, QObject* parent)
    : UserAccount(std::move(user), std::move(folder), &store, clock, parent) {}

UserAccount::UserAccount(QString user, QString folder, SettingsStore* store,
                         const sys::Clock& clock, QObject* parent)
    : QObject(parent),
      user_(std::move(user)),
      folder_(std::move(folder)),
      clock_(clock),
      // The own store is made before this reference to it: it is declared first.
      store_(store ? *store : ownStore_),
      week_(QDir(folder_).filePath(QLatin1String(kWeekFileName))) {
    saveTimer_.setSingleShot(true);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { saveIfDue(); });
    recordTimer_.setSingleShot(true);
    recordTimer_.setInterval(kRecordDelayMs);
    connect(&recordTimer_, &QTimer::timeout, this, [this] { writeRecord(); });
}

UserAccount::~UserAccount() {
    writeRecord();
}

void UserAccount::keepRecord() {
    if (recording_)
        return;
    recording_ = true;
    record_ = PlayRecord(QDir(folder_).filePath(QLatin1String(kPlayRecordFileName)));
    recordedMs_ = account_.playedMs(clock_.monotonicMs());
}

void UserAccount::writeRecord() {
    recordTimer_.stop();
    QString error;
    if (recording_ && !record_.write(&error))
        qCWarning(lcEngine).noquote() << whose() + record_.path() << "not written:" << error;
}

void UserAccount::setLeft(qint64 seconds) {
    access();
    account_.grant(seconds - account_.count(clock_.monotonicMs()), clock_.monotonicMs());
    save();
}

void UserAccount::saveAll() {
    if (playing())
        noteRecord(PlayRecord::End::Playing);
    save();
    writeRecord();
}

qint64 UserAccount::allowanceOf(const QDate& day) const {
    return RuleOfDay(store_.day(), week_.rules(), day).durationSeconds;
}

void UserAccount::noteRecord(PlayRecord::End end) {
    if (!recording_)
        return;
    const qint64 played = account_.playedMs(clock_.monotonicMs()) - recordedMs_;
    const qint64 seconds = std::max<qint64>(0, played / 1000);
    recordedMs_ += seconds * 1000;
    const QDate day = recordDay();
    record_.addPlayed(day, seconds, allowanceOf(day), end);
    if (!recordTimer_.isActive())
        recordTimer_.start();
}

QDate UserAccount::recordDay() const {
    const QDate day = store_.account().day;
    return day.isValid() ? day : clock_.localNow().date();
}

bool UserAccount::load() {
    if (playing())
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
    return store_.autoStart();
}

QString UserAccount::whose() const {
    // The in-process guard's account has no user name: its user is the one running it.
    return user_.isEmpty() ? QString() : user_ + QStringLiteral(": ");
}

const WeekRules& UserAccount::week() {
    switch (week_.refresh()) {
        case WeekFile::Change::Taken:
            qCInfo(lcEngine).noquote()
                << whose() + QStringLiteral("the week of") << week_.path() << "is in force";
            break;
        case WeekFile::Change::Refused:
            qCWarning(lcEngine).noquote() << whose() + week_.path() << "refused," << week_.fault()
                                          << "- the last good rules stay";
            break;
        case WeekFile::Change::Removed:
            qCInfo(lcEngine).noquote() << whose() + QStringLiteral(
                                                        "no week file, every day is the "
                                                        "settings' day");
            break;
        case WeekFile::Change::None:
            break;
    }
    return week_.rules();
}

AccessResult UserAccount::access() {
    account_.count(clock_.monotonicMs());
    const WeekRules& week = this->week();
    if (playing()) {
        // A running period belongs to the day it began on: the next day's account opens when
        // it ends, at the next check: a midnight during play neither refills nor dates the
        // account.
        return AccessNow(store_, week, clock_);
    }
    const AccessResult result = LookAtDay(store_, week, clock_);
    if (result.NewDay)
        save();
    return result;
}

bool UserAccount::startPlay() {
    if (playing())
        return true;
    if (!access().Allowed)
        return false;
    account_.start(clock_.monotonicMs());
    save();
    scheduleSave();
    return true;
}

qint64 UserAccount::remaining() {
    return account_.count(clock_.monotonicMs());
}

qint64 UserAccount::remainingMs() {
    return account_.leftMs(clock_.monotonicMs());
}

qint64 UserAccount::pausePlay(PlayRecord::End why) {
    if (!playing())
        return remaining();
    const qint64 left = account_.pause(clock_.monotonicMs());
    saveTimer_.stop();
    noteRecord(why);
    save();
    return left;
}

qint64 UserAccount::grant(qint64 seconds) {
    // Today's account: a new day is opened first, so that the time is not lost with the old one.
    access();
    account_.grant(seconds, clock_.monotonicMs());
    if (recording_) {
        const QDate day = recordDay();
        record_.addGranted(day, seconds, allowanceOf(day));
        if (!recordTimer_.isActive())
            recordTimer_.start();
    }
    save();
    return remaining();
}

qint64 UserAccount::takeUnplayed(qint64 seconds) {
    access();
    const qint64 taken = std::clamp<qint64>(remaining(), 0, std::max<qint64>(0, seconds));
    if (taken == 0)
        return 0;
    account_.grant(-taken, clock_.monotonicMs());
    if (recording_) {
        const QDate day = recordDay();
        record_.addPlayed(day, taken, allowanceOf(day), PlayRecord::End::NotStarted);
        if (!recordTimer_.isActive())
            recordTimer_.start();
    }
    save();
    return taken;
}

bool UserAccount::save() {
    account_.count(clock_.monotonicMs());
    if (store_.SaveSettings()) {
        const QFileInfo info(store_.SettingsPath());
        stamp_ = FileStamp{info.lastModified(), info.size()};
        return true;
    }
    qCWarning(lcEngine).noquote() << whose() + store_.error();
    return false;
}

void UserAccount::saveIfDue() {
    if (account_.saveDue(clock_.monotonicMs())) {
        noteRecord(PlayRecord::End::Playing);
        save();
    }
    scheduleSave();
}

void UserAccount::scheduleSave() {
    if (!playing())
        return;
    // A timer for whoever does not look at the account meanwhile (the service); a window's
    // ticks look more often.
    saveTimer_.start(
        int(std::min<qint64>(account_.msToSave(clock_.monotonicMs()), PlayAccount::kSaveEveryMs)));
}

void UserAccount::checkTime() {
    if (!playing())
        return;
    if (remaining() > 0)
        return;  // early: the owner looks again at endMs()
    // What is left is kept as counted: a late look leaves it below zero.
    account_.pause(clock_.monotonicMs());
    saveTimer_.stop();
    noteRecord(PlayRecord::End::TimeUp);
    save();
    writeRecord();
    Q_EMIT timeUp();
}

}  // namespace morvaline::engine
