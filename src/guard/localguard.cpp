#include "localguard.h"

#include "system/systemcontrol.h"
#include "timerules/logging.h"

#include <QDir>
#include <QTextStream>

namespace morvaline::guard {

LocalGuard::LocalGuard(SettingsStore& store, sys::Platform platform, const QString& programPath,
                       const std::function<void()>& processEvents, QObject* parent)
    : GuardRules(parent),
      store_(store),
      platform_(platform),
      programPath_(programPath),
      processEvents_(processEvents),
      clockGuard_(platform.clock, platform.clockSetter, platform.beeper,
                  [this](const QString& text) { Q_EMIT clockNotice(text); }),
      account_(store.table) {
    connect(&platform.clockChanges, &sys::ClockChanges::clockSet, this, &GuardRules::clockSet);
}

bool LocalGuard::load() {
    week_.setPath(QDir(platform_.settingsFolder).filePath(QLatin1String(kWeekFileName)));
    return store_.EnsureSettingsFile(platform_.settingsFolder) && store_.LoadSettings();
}

bool LocalGuard::firstUse() const {
    return store_.table[Password] == DefaultSlot(Password);
}

AccessResult LocalGuard::access() {
    // The parent's edits of the week count from the next look on.
    if (week_.refresh() == WeekFile::Change::Refused)
        qCWarning(lcRules).noquote()
            << week_.path() << "refused," << week_.fault() << "- the last good rules stay";
    const AccessResult result = LookAtDay(store_.table, week_.rules(), platform_.clock);
    if (result.NewDay)
        saveOrReport();
    return result;
}

bool LocalGuard::saveOrReport() {
    if (store_.SaveSettings())
        return true;
    qCWarning(lcRules).noquote() << store_.error();
    return false;
}

bool LocalGuard::startPlay() {
    if (!access().Allowed)
        return false;
    account_.start(platform_.clock.monotonicMs());
    return true;
}

qint64 LocalGuard::playTick() {
    const qint64 left = account_.count(platform_.clock.monotonicMs());
    if (account_.saveDueOnTick())
        saveOrReport();
    if (left <= 0) {
        account_.pause(platform_.clock.monotonicMs());
        saveOrReport();
    }
    return left;
}

void LocalGuard::savePlay() {
    if (!account_.playing())
        return;
    account_.count(platform_.clock.monotonicMs());
    saveOrReport();
}

void LocalGuard::pausePlay() {
    if (!account_.playing())
        return;
    account_.pause(platform_.clock.monotonicMs());
    saveOrReport();
}

void LocalGuard::checkPassword(GateAction, const QString& password, Answer answer) {
    answer(password == store_.table[Password]);
}

SettingsAnswer LocalGuard::applySettings(const SettingsInput& input) {
    const SettingsAnswer answer =
        ApplySettings(input, store_.table, [this] { return saveOrReport(); });
    // Only stored settings reach the autostart entry, so a failure leaves nothing behind.
    if (answer == SettingsAnswer::Stored)
        sys::SetAutoStart(platform_.autoStart, input.autoStart, programPath_);
    return answer;
}

SettingsAnswer LocalGuard::storePassword(const QString& password) {
    return StorePassword(password, store_.table, [this] { return saveOrReport(); });
}

void LocalGuard::clockTick(bool settingsOpen) {
    clockGuard_.ClockGuardTick(settingsOpen, store_.table[ClockLock]);
}

void LocalGuard::endComputer(bool restart, const std::function<void()>& unloadWindows) {
    (restart ? sys::RestartComputer : sys::ShutDownComputer)(platform_.power, platform_.beeper,
                                                             unloadWindows, processEvents_);
}

}  // namespace morvaline::guard
