#pragma once

#include "guardrules.h"
#include "settings/settingsstore.h"
#include "system/platform.h"
#include "timerules/clockguard.h"

#include <functional>

namespace morvaline::guard {

// The rules in this process, on the user's own settings file: the unprotected mode (and the
// trial). Anyone with this user's rights can end it or read the file.
class LocalGuard : public GuardRules {
    Q_OBJECT

public:
    static constexpr int kOffSeconds = 200;
    static constexpr int kSaveEveryTicks = 240;  // about once a minute at 250 ms

    // `programPath` and `processEvents` are read when needed; their owner keeps them.
    LocalGuard(SettingsStore& store, sys::Platform platform, const QString& programPath,
               const std::function<void()>& processEvents, QObject* parent = nullptr);

    bool isProtected() const override { return false; }
    const SettingsTable& table() override { return store_.table; }
    bool load() override;
    QString error() const override { return store_.error(); }
    bool firstUse() const override;
    AccessResult access() override;

    bool startPlay() override;
    qint64 playTick() override;
    void savePlay() override;
    void pausePlay() override;
    bool playing() const override { return playing_; }

    int deadlineStart() const override { return kOffSeconds; }
    int deadlineAfterTick(int shown) override { return shown - 1; }

    void checkPassword(GateAction action, const QString& password, Answer answer) override;
    void settingsClosed(bool) override {}
    SettingsAnswer applySettings(const SettingsInput& input) override;
    SettingsAnswer storePassword(const QString& password) override;

    void clockTick(bool settingsOpen) override;
    void endComputer(bool restart, const std::function<void()>& unloadWindows) override;

    // Saves the table; a failure is told on standard error and the table in memory stays.
    bool saveOrReport();

    // The play account: monotonic milliseconds at the start of the period, moved back by the
    // part of a second that earlier periods played but did not count yet.
    qint64 StartMs = 0;
    qint64 LeftAtStart = 0;
    qint16 SaveCountdown = 0;
    qint64 CarryMs = 0;

private:
    qint64 updateRemaining();

    SettingsStore& store_;
    sys::Platform platform_;
    const QString& programPath_;
    const std::function<void()>& processEvents_;
    ClockGuard clockGuard_;
    bool playing_ = false;
};

}  // namespace morvaline::guard
