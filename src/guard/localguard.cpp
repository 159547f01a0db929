#include "localguard.h"

#include "system/systemcontrol.h"

#include <QTextStream>

namespace morvaline::guard {

LocalGuard::LocalGuard(sys::Platform platform, const QString& programPath,
                       const std::function<void()>& processEvents, QObject* parent)
    : GuardRules(parent),
      platform_(platform),
      programPath_(programPath),
      processEvents_(processEvents),
      clockGuard_(platform.clock, platform.clockSetter, platform.beeper,
                  [this](const QString& text) { Q_EMIT clockNotice(text); }),
      account_(QString(), platform.settingsFolder, store_, platform.clock) {
    connect(&platform.clockChanges, &sys::ClockChanges::clockSet, this, &GuardRules::clockSet);
}

bool LocalGuard::load() {
    return account_.load();
}

ShownSettings LocalGuard::settings() {
    const SettingsTable& t = store_.table;
    return ShownSettings{t[DailyDuration], t[AllowedFrom], t[AllowedTo], IsOn(t[AutoStart]),
                         IsOn(t[ClockLock])};
}

bool LocalGuard::firstUse() const {
    return store_.table[Password] == DefaultSlot(Password);
}

AccessResult LocalGuard::access() {
    return account_.access();
}

bool LocalGuard::saveOrReport() {
    return account_.save();
}

bool LocalGuard::startPlay() {
    return account_.startPlay();
}

qint64 LocalGuard::playTick() {
    const qint64 left = account_.remaining();
    account_.saveIfDue();
    if (left <= 0)
        account_.checkTime();
    return left;
}

void LocalGuard::savePlay() {
    if (account_.playing())
        account_.save();
}

void LocalGuard::pausePlay() {
    account_.pausePlay();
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
    clockGuard_.ClockGuardTick(settingsOpen, IsOn(store_.table[ClockLock]));
}

void LocalGuard::endComputer(bool restart, const std::function<void()>& unloadWindows) {
    (restart ? sys::RestartComputer : sys::ShutDownComputer)(platform_.power, platform_.beeper,
                                                             unloadWindows, processEvents_);
}

}  // namespace morvaline::guard
