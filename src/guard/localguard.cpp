/*
 * Runs the window's rules in this process: a guard engine is built with one unnamed user, whose
 * folder is the platform's settings folder, and the account it holds for that user is kept by
 * reference. The window's one session is added to the engine under a fixed id the first time a
 * deadline, play, password or settings-closed call needs it. Play, pause, the deadline and the
 * settings dialog go through the engine by that session. Settings, access and saves go straight to
 * the account and its store. Clock ticks go to a clock guard whose notices come out as
 * clockNotice.
 */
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
      // The one user, unnamed: the one running this process.
      engine_(
          platform.clock,
          [folder = platform.settingsFolder](const QString& user) {
              // Only the empty name, this process's own user, maps to the settings folder; any
              // other name gets an empty folder.
              return user.isEmpty() ? folder : QString();
          },
          engine::GuardEngine::Owner::Window),
      account_(*engine_.accountUnread(QString())) {
    connect(&platform.clockChanges, &sys::ClockChanges::clockSet, this, &GuardRules::clockSet);
}

namespace {
const QString kWindowSession = QStringLiteral("window");
}

const QString& LocalGuard::session() {
    // The check keeps every later call from adding the session again; the first call adds it with
    // no deadline or login extras.
    if (!engine_.hasSession(kWindowSession))
        engine_.addSession(engine::SessionLogin{kWindowSession, 0, QString(), std::nullopt, {}});
    return kWindowSession;
}

int LocalGuard::deadlineStart() {
    return DeadlineSeconds(engine_.deadlineLeftMs(session()));
}

// The count never rises between ticks: shown 30 with 27 left in the engine gives 27, and shown 30
// with 40 left gives 29.
int LocalGuard::deadlineAfterTick(int shown) {
    // The window's ticks count it, and a window that was kept from ticking catches up.
    return std::min(shown - 1, deadlineStart());
}

void LocalGuard::settingsClosed(bool confirmed) {
    engine_.closeSettings(session(), confirmed);
}

bool LocalGuard::load() {
    return account_.load();
}

ShownSettings LocalGuard::settings() {
    const SettingsStore& settings = account_.store();
    const DayTexts day = settings.day();
    return ShownSettings{day.duration, day.from, day.to, settings.autoStart(),
                         settings.clockLock()};
}

bool LocalGuard::firstUse() const {
    return account_.store().passwordIsDefault();
}

AccessResult LocalGuard::access() {
    return account_.access();
}

bool LocalGuard::saveOrReport() {
    return account_.save();
}

bool LocalGuard::startPlay() {
    return engine_.startPlay(session());
}

qint64 LocalGuard::playTick() {
    // Read before the save, so the value returned is the one that decided whether checkTime runs.
    const qint64 left = account_.remaining();
    account_.saveIfDue();
    // At zero or below, checkTime ends the period, writes the record and emits timeUp.
    if (left <= 0)
        account_.checkTime();
    return left;
}

void LocalGuard::savePlay() {
    if (account_.playing())
        account_.save();
}

void LocalGuard::pausePlay() {
    engine_.pausePlay(session());
}

void LocalGuard::checkPassword(GateAction action, const QString& password, Answer answer) {
    // Either way `answer` is called before this returns; a wrong password leaves the engine as it
    // was.
    const bool right = password == account_.store().password();
    if (right && action == GateAction::Settings)
        engine_.openSettings(session(), kWindowSession);
    else if (right)
        engine_.free(session());
    answer(right);
}

SettingsAnswer LocalGuard::applySettings(const SettingsInput& input) {
    const SettingsAnswer answer =
        ApplySettings(input, account_.store(), [this] { return saveOrReport(); });
    // Only stored settings reach the autostart entry, so a failure leaves nothing behind.
    if (answer == SettingsAnswer::Stored)
        sys::SetAutoStart(platform_.autoStart, input.autoStart, programPath_);
    return answer;
}

SettingsAnswer LocalGuard::storePassword(const QString& password) {
    return StorePassword(password, account_.store(), [this] { return saveOrReport(); });
}

void LocalGuard::clockTick(bool settingsOpen) {
    clockGuard_.ClockGuardTick(settingsOpen, account_.store().clockLock());
}

void LocalGuard::endComputer(bool restart, const std::function<void()>& unloadWindows) {
    // The engine's end: every period saved, the deadline stopped; the windows then ask the
    // machine themselves, as they close.
    engine_.endComputer(restart);
    (restart ? sys::RestartComputer : sys::ShutDownComputer)(platform_.power, platform_.beeper,
                                                             unloadWindows, processEvents_);
}

}  // namespace morvaline::guard
