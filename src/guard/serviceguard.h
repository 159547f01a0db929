#pragma once

#include "guardrules.h"
#include "protocol/guardstate.h"
#include "protocol/names.h"
#include "timerules/clock.h"

#include <QDBusConnection>
#include <QDBusPendingCall>

#include <memory>

class Guard1Proxy;

namespace morvaline::guard {

using protocol::kInterface;
using protocol::kObjectPath;
using protocol::kServiceName;

// Whether the guard service is on this bus or can be started by it.
bool ServiceInstalled(const QDBusConnection& bus);

// The rules kept by the guard service: the windows ask, the service decides, counts and powers
// off. The service tells this window of every change of its session's state; between changes
// the window counts the deadline and the play time on its own clock, so that waiting and
// playing cost no call. The parent's password goes to the service at the gate; while the
// settings are open the window keeps it to store them, and forgets it when they close.
class ServiceGuard : public GuardRules {
    Q_OBJECT

public:
    ServiceGuard(QDBusConnection bus, const sys::Clock& clock, sys::Beeper& beeper,
                 QObject* parent = nullptr);
    ~ServiceGuard() override;

    // This session is one the service guards (known after load()).
    bool guarded() const;
    // How calls wait for their answers. With QDBus::BlockWithGui the event loop runs meanwhile
    // and the gate answers before checkPassword() returns (a service in the same thread).
    void setCallMode(QDBus::CallMode mode) { mode_ = mode; }

    bool isProtected() const override { return true; }
    ShownSettings settings() override;
    bool load() override;
    QString error() const override { return error_; }
    bool firstUse() const override { return false; }
    AccessResult access() override;

    bool startPlay() override;
    qint64 playTick() override;
    void savePlay() override {}
    void pausePlay() override;
    bool playing() const override { return playing_; }

    int deadlineStart() override;
    int deadlineAfterTick(int shown) override;

    void checkPassword(GateAction action, const QString& password, Answer answer) override;
    void settingsClosed(bool confirmed) override;
    SettingsAnswer applySettings(const SettingsInput& input) override;
    SettingsAnswer storePassword(const QString& password) override;

    void clockTick(bool) override {}
    void endComputer(bool restart, const std::function<void()>& unloadWindows) override;
    bool canAskForTime() const override { return state_.guarded && !state_.free; }
    EndAction endAction() const override { return state_.endAction; }
    bool sessionEnding() const override { return state_.sessionEnding; }
    bool endOfPlay(const std::function<void()>& unloadWindows) override;
    Ask askForTime(int minutes) override;

private:
    // Waits for a call's answer as the call mode says (the proxy's timeout ends it); false
    // (and error() set) on an error.
    bool wait(const QDBusPendingCall& call, const char* method);
    // Asks for the session's state (and so to be told of its changes); false when the service
    // does not answer.
    bool refresh();
    void take(const QVariantMap& map);

    QDBusConnection bus_;
    std::unique_ptr<Guard1Proxy> proxy_;
    const sys::Clock& clock_;
    sys::Beeper& beeper_;
    protocol::GuardState state_;
    qint64 stateAtMs_ = 0;  // when state_ came, on this window's monotonic clock
    // Today's account as last told, counted along during play.
    DayAccount account_;
    QString error_;
    QString password_;
    bool playing_ = false;
    qint64 startMs_ = 0;
    qint64 leftMsAtStart_ = 0;
    QDBus::CallMode mode_ = QDBus::Block;
};

}  // namespace morvaline::guard
