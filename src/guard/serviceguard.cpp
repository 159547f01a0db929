#include "serviceguard.h"
#include "guard1proxy.h"
#include "logging.h"
#include "timerules/playaccount.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>

namespace morvaline::guard {

namespace {

constexpr int kCallTimeoutMs = 10000;
// The gate answers a wrong password late on purpose.
constexpr int kGateTimeoutMs = 60000;

}  // namespace

bool ServiceInstalled(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* iface = bus.interface();
    if (iface->isServiceRegistered(QLatin1String(kServiceName)))
        return true;
    const QDBusReply<QStringList> names = iface->call(QStringLiteral("ListActivatableNames"));
    return names.isValid() && names.value().contains(QLatin1String(kServiceName));
}

ServiceGuard::ServiceGuard(QDBusConnection bus, const sys::Clock& clock, sys::Beeper& beeper,
                           QObject* parent)
    : GuardRules(parent),
      bus_(std::move(bus)),
      proxy_(std::make_unique<Guard1Proxy>(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                           bus_)),
      clock_(clock),
      beeper_(beeper) {
    // The proxy takes signals from the name's owner only, whoever else sends them.
    connect(proxy_.get(), &Guard1Proxy::ClockNotice, this, [this](const QString& text) {
        beeper_.beep();
        Q_EMIT clockNotice(text);
    });
    connect(proxy_.get(), &Guard1Proxy::State, this, &ServiceGuard::take);
    // A service started again knows nothing of this window: it is asked again, once.
    auto* back = new QDBusServiceWatcher(QLatin1String(kServiceName), bus_,
                                         QDBusServiceWatcher::WatchForRegistration, this);
    connect(back, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        auto* watcher = new QDBusPendingCallWatcher(proxy_->GetState(), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *watcher;
            if (reply.isValid())
                take(reply.value());
        });
    });
}

ServiceGuard::~ServiceGuard() = default;

bool ServiceGuard::wait(const QDBusPendingCall& call, const char* method) {
    if (mode_ == QDBus::BlockWithGui && !call.isFinished()) {
        QDBusPendingCallWatcher watcher(call);
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QDBusPendingCall(call).waitForFinished();
    }
    if (!call.isError())
        return true;
    error_ = call.error().message();
    qCWarning(lcGuard).noquote() << "the guard service:" << method << ":" << error_;
    return false;
}

bool ServiceGuard::refresh() {
    proxy_->setTimeout(kCallTimeoutMs);
    QDBusPendingReply<QVariantMap> reply = proxy_->GetState();
    if (!wait(reply, "GetState"))
        return false;
    take(reply.value());
    return true;
}

void ServiceGuard::take(const QVariantMap& map) {
    const protocol::GuardState before = state_;
    state_ = protocol::GuardState::fromMap(map);
    // Each answer of the parents is told once: the count of today's answers went up.
    if (state_.answers > before.answers && before.guarded)
        QMetaObject::invokeMethod(
            this,
            [this, yes = state_.answerYes, minutes = state_.answerMinutes] {
                Q_EMIT timeAnswered(yes, minutes);
            },
            Qt::QueuedConnection);
    // The session began to be locked for its end: told once.
    if (state_.sessionEnding && !before.sessionEnding && before.guarded)
        QMetaObject::invokeMethod(
            this,
            [this, action = state_.endAction, ms = state_.endsInMs] {
                Q_EMIT sessionEndsIn(action, ms);
            },
            Qt::QueuedConnection);
    stateAtMs_ = clock_.monotonicMs();
    account_ = DayAccount{state_.accountDay, state_.remaining};
    playing_ = state_.playing;
    // The play time from here on is counted along on this window's clock.
    startMs_ = stateAtMs_;
    leftMsAtStart_ = state_.remainingMs;
}

bool ServiceGuard::load() {
    return refresh();
}

bool ServiceGuard::guarded() const {
    return state_.guarded && !state_.free;
}

ShownSettings ServiceGuard::settings() {
    return ShownSettings{state_.duration, state_.from, state_.to, state_.autoStart,
                         state_.clockLock};
}

AccessResult ServiceGuard::access() {
    if (playing_)
        playTick();
    // The same rule as the service's, on what it last told: the time of day moves it, and a
    // new day refills this copy as the service refills its own at midnight (not during play).
    const AccessResult result = CheckAccess(SettingsDay(state_.from, state_.to, state_.duration),
                                            state_.week, account_, clock_.localNow());
    if (result.NewDay && !playing_)
        account_ = result.Account;
    return result;
}

bool ServiceGuard::startPlay() {
    proxy_->setTimeout(kCallTimeoutMs);
    QDBusPendingReply<bool> reply = proxy_->StartPlay();
    if (!wait(reply, "StartPlay") || !reply.value())
        return false;
    // Counted from here until the service tells how it counts.
    playing_ = true;
    startMs_ = clock_.monotonicMs();
    leftMsAtStart_ = account_.secondsLeft * 1000;
    return true;
}

qint64 ServiceGuard::playTick() {
    const qint64 left = ShownSeconds(leftMsAtStart_ - (clock_.monotonicMs() - startMs_));
    account_.secondsLeft = left;
    if (left <= 0)
        playing_ = false;
    return left;
}

void ServiceGuard::pausePlay() {
    proxy_->setTimeout(kCallTimeoutMs);
    QDBusPendingReply<qlonglong> reply = proxy_->PausePlay();
    const bool answered = wait(reply, "PausePlay");
    playing_ = false;
    if (answered)
        account_.secondsLeft = reply.value();
}

GuardRules::Ask ServiceGuard::askForTime(int minutes) {
    QDBusPendingReply<int> reply = proxy_->AskForTime(minutes);
    if (!wait(reply, "AskForTime"))
        return Ask::Failed;
    // The service's answers are the engine's, in the same order.
    const int answer = reply.value();
    return answer >= int(Ask::Sent) && answer < int(Ask::Failed) ? Ask(answer) : Ask::Failed;
}

int ServiceGuard::deadlineStart() {
    if (!state_.guarded)
        return kStartDeadlineSeconds;
    return DeadlineSeconds(engine::DeadlineLeftMs(state_, clock_.monotonicMs() - stateAtMs_));
}

int ServiceGuard::deadlineAfterTick(int shown) {
    // The service keeps the deadline and the window counts along; the window never shows more
    // than the service will wait (a window that was frozen catches up).
    return std::min(shown - 1, deadlineStart());
}

void ServiceGuard::checkPassword(GateAction action, const QString& password, Answer answer) {
    const bool settings = action == GateAction::Settings;
    proxy_->setTimeout(kGateTimeoutMs);
    QDBusPendingReply<bool> reply =
        settings ? proxy_->OpenSettings(password) : proxy_->Enter(password);
    const auto answered = [this, settings, password](bool right) {
        if (right && settings)
            password_ = password;
        return right;
    };
    if (mode_ != QDBus::Block) {
        answer(answered(wait(reply, settings ? "OpenSettings" : "Enter") && reply.value()));
        return;
    }
    // The window goes on while the service takes its time over a wrong password.
    auto* watcher = new QDBusPendingCallWatcher(reply, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, answered, answer = std::move(answer)] {
                watcher->deleteLater();
                const QDBusPendingReply<bool> reply = *watcher;
                answer(answered(reply.isValid() && reply.value()));
            });
}

void ServiceGuard::settingsClosed(bool confirmed) {
    password_.clear();
    proxy_->setTimeout(kCallTimeoutMs);
    wait(proxy_->CloseSettings(confirmed), "CloseSettings");
    // The deadline starts again (or the session is free) at once, not when the news comes.
    refresh();
}

SettingsAnswer ServiceGuard::applySettings(const SettingsInput& input) {
    // Checked here too, so that a fault is told at once.
    if (const SettingsAnswer fault = CheckSettingsInput(input); fault != SettingsAnswer::Stored)
        return fault;
    proxy_->setTimeout(kGateTimeoutMs);
    QDBusPendingReply<int> reply =
        proxy_->ApplySettings(password_, input.from, input.to, input.duration, input.resetRemaining,
                              input.autoStart, input.clockLock);
    if (!wait(reply, "ApplySettings"))
        return SettingsAnswer::SaveFailed;
    const auto answer = SettingsAnswer(reply.value());
    refresh();
    return answer;
}

SettingsAnswer ServiceGuard::storePassword(const QString& password) {
    proxy_->setTimeout(kGateTimeoutMs);
    QDBusPendingReply<int> reply = proxy_->StorePassword(password_, password);
    if (!wait(reply, "StorePassword"))
        return SettingsAnswer::SaveFailed;
    const auto answer = SettingsAnswer(reply.value());
    if (answer == SettingsAnswer::Stored)
        password_ = password;
    return answer;
}

bool ServiceGuard::endOfPlay(const std::function<void()>& unloadWindows) {
    if (state_.endAction == EndAction::PowerOff) {
        endComputer(false, unloadWindows);
        return true;
    }
    // The service locks or ends this session itself; asking it for a power-off would end the
    // whole computer, which the parent chose not to.
    refresh();
    return false;
}

void ServiceGuard::endComputer(bool restart, const std::function<void()>& unloadWindows) {
    unloadWindows();
    proxy_->setTimeout(kCallTimeoutMs);
    wait(restart ? proxy_->Reboot() : proxy_->PowerOff(), restart ? "Reboot" : "PowerOff");
}

}  // namespace morvaline::guard
