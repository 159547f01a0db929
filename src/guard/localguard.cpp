#include "localguard.h"

#include "system/systemcontrol.h"
#include "timerules/logging.h"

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
                  [this](const QString& text) { Q_EMIT clockNotice(text); }) {
    connect(&platform.clockChanges, &sys::ClockChanges::clockSet, this, &GuardRules::clockSet);
}

bool LocalGuard::load() {
    return store_.EnsureSettingsFile(platform_.settingsFolder) && store_.LoadSettings();
}

bool LocalGuard::firstUse() const {
    return store_.table[Password] == DefaultSlot(Password);
}

AccessResult LocalGuard::access() {
    return CheckAccess(store_, platform_.clock);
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
    // Whole seconds are counted from the period's own start, so the part of a second that a
    // pause cut off is carried into the next period instead of being given away.
    StartMs = platform_.clock.monotonicMs() - CarryMs;
    LeftAtStart = ReadSeconds(store_.table[RemainingToday]).value_or(0);
    playing_ = true;
    return true;
}

qint64 LocalGuard::updateRemaining() {
    const PlayCount count =
        CountPlay(store_.table, LeftAtStart, StartMs, platform_.clock.monotonicMs());
    CarryMs = count.carryMs;
    return count.left;
}

qint64 LocalGuard::playTick() {
    const qint64 left = updateRemaining();
    // The cadence runs on across pauses, so a new period does not save at once.
    if (SaveCountdown <= 0) {
        SaveCountdown = kSaveEveryTicks;
        saveOrReport();
    }
    --SaveCountdown;
    if (left <= 0) {
        playing_ = false;
        saveOrReport();
    }
    return left;
}

void LocalGuard::savePlay() {
    if (!playing_)
        return;
    updateRemaining();
    saveOrReport();
}

void LocalGuard::pausePlay() {
    savePlay();
    playing_ = false;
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
