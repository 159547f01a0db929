#pragma once

#include "engine/guardengine.h"
#include "engine/useraccount.h"
#include "guardrules.h"
#include "settings/settingsstore.h"
#include "system/platform.h"
#include "timerules/clockguard.h"

#include <functional>

namespace morvaline::guard {

// The rules in this process, on the user's own settings file: the unprotected mode (and the
// trial). The guard engine with one user, the window its one session. Anyone with this user's
// rights can end it or read the file.
class LocalGuard : public GuardRules {
    Q_OBJECT

public:
    // `programPath` and `processEvents` are read when needed; their owner keeps them.
    LocalGuard(sys::Platform platform, const QString& programPath,
               const std::function<void()>& processEvents, QObject* parent = nullptr);

    // The user's settings as this process holds them.
    SettingsStore& store() { return account_.store(); }

    bool isProtected() const override { return false; }
    ShownSettings settings() override;
    bool load() override;
    QString error() const override { return account_.store().error(); }
    bool firstUse() const override;
    AccessResult access() override;

    bool startPlay() override;
    qint64 playTick() override;
    void savePlay() override;
    void pausePlay() override;
    bool playing() const override { return account_.playing(); }

    int deadlineStart() override;
    int deadlineAfterTick(int shown) override;

    void checkPassword(GateAction action, const QString& password, Answer answer) override;
    void settingsClosed(bool confirmed) override;
    SettingsAnswer applySettings(const SettingsInput& input) override;
    SettingsAnswer storePassword(const QString& password) override;

    void clockTick(bool settingsOpen) override;
    void endComputer(bool restart, const std::function<void()>& unloadWindows) override;

    // Saves the table; a failure is told on standard error and the table in memory stays.
    bool saveOrReport();

private:
    // The window's session in the engine, taken in when the window first counts the deadline
    // (after the first-run dialog, if any).
    const QString& session();

    sys::Platform platform_;
    const QString& programPath_;
    const std::function<void()>& processEvents_;
    ClockGuard clockGuard_;
    engine::GuardEngine engine_;
    engine::UserAccount& account_;
};

}  // namespace morvaline::guard
