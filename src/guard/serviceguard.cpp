#include "serviceguard.h"
#include "timerules/logging.h"
#include "timerules/playaccount.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTextStream>

namespace morvaline::guard {

namespace {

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
    : GuardRules(parent), bus_(std::move(bus)), clock_(clock), beeper_(beeper) {
    // Signals are taken from the name's owner only, whoever else sends them.
    bus_.connect(QLatin1String(kServiceName), QLatin1String(kObjectPath), QLatin1String(kInterface),
                 QStringLiteral("ClockNotice"), this, SLOT(onClockNotice(QString)));
    bus_.connect(QLatin1String(kServiceName), QLatin1String(kObjectPath), QLatin1String(kInterface),
                 QStringLiteral("State"), this, SLOT(onState(QVariantMap)));
    // A service started again knows nothing of this window: it is asked again, once.
    auto* back = new QDBusServiceWatcher(QLatin1String(kServiceName), bus_,
                                         QDBusServiceWatcher::WatchForRegistration, this);
    connect(back, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        const QDBusMessage message =
            QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                           QLatin1String(kInterface), QStringLiteral("GetState"));
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *watcher;
            if (reply.isValid())
                take(reply.value());
        });
    });
}

QDBusMessage ServiceGuard::call(const QString& method, const QVariantList& args, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(kServiceName), QLatin1String(kObjectPath), QLatin1String(kInterface), method);
    message.setArguments(args);
    QDBusMessage reply = bus_.call(message, mode_, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error_ = reply.errorMessage();
        qCWarning(lcRules).noquote() << "the guard service:" << method << ":" << error_;
    }
    return reply;
}

bool ServiceGuard::refresh() {
    const QDBusMessage reply = call(QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    take(qdbus_cast<QVariantMap>(reply.arguments().constFirst()));
    return true;
}

void ServiceGuard::onState(const QVariantMap& state) {
    take(state);
}

void ServiceGuard::take(const QVariantMap& state) {
    state_ = state;
    stateAtMs_ = clock_.monotonicMs();
    const auto text = [this](const char* key) {
        return state_.value(QLatin1String(key)).toString();
    };
    const auto on = [this](const char* key) { return state_.value(QLatin1String(key)).toBool(); };
    table_[DailyDuration] = text("duration");
    table_[AllowedFrom] = text("from");
    table_[AllowedTo] = text("to");
    table_[LastDate] = text("lastDate");
    table_[AutoStart] = SwitchText(on("autoStart"));
    table_[ClockLock] = SwitchText(on("clockLock"));
    table_[RemainingToday] =
        QString::number(state_.value(QStringLiteral("remaining")).toLongLong());
    playing_ = on("playing");
    // The play time from here on is counted along on this window's clock.
    startMs_ = stateAtMs_;
    leftMsAtStart_ = state_.value(QStringLiteral("remainingMs")).toLongLong();
}

const SettingsTable& ServiceGuard::table() {
    return table_;
}

bool ServiceGuard::load() {
    return refresh();
}

bool ServiceGuard::guarded() const {
    return state_.value(QStringLiteral("guarded")).toBool() &&
           !state_.value(QStringLiteral("free")).toBool();
}

AccessResult ServiceGuard::access() {
    if (playing_)
        playTick();
    // The same rule as the service's, on what it last told: the time of day moves it, and a
    // new day refills this copy as the service will refill its own when next asked.
    return CheckAccess(table_, clock_);
}

bool ServiceGuard::startPlay() {
    const QDBusMessage reply = call(QStringLiteral("StartPlay"));
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
        return false;
    // Counted from here until the service tells how it counts.
    playing_ = true;
    startMs_ = clock_.monotonicMs();
    leftMsAtStart_ = ReadSeconds(table_[RemainingToday]).value_or(0) * 1000;
    return true;
}

qint64 ServiceGuard::playTick() {
    const qint64 left = ShownSeconds(leftMsAtStart_ - (clock_.monotonicMs() - startMs_));
    table_[RemainingToday] = QString::number(left);
    if (left <= 0)
        playing_ = false;
    return left;
}

void ServiceGuard::pausePlay() {
    const QDBusMessage reply = call(QStringLiteral("PausePlay"));
    playing_ = false;
    if (reply.type() == QDBusMessage::ReplyMessage)
        table_[RemainingToday] = QString::number(reply.arguments().value(0).toLongLong());
}

int ServiceGuard::deadlineStart() const {
    qint64 left = state_.value(QStringLiteral("offMs"), kStartDeadlineMs).toLongLong();
    if (state_.value(QStringLiteral("deadlineRuns")).toBool())
        left -= clock_.monotonicMs() - stateAtMs_;
    return DeadlineSeconds(left);
}

int ServiceGuard::deadlineAfterTick(int shown) {
    // The service keeps the deadline and the window counts along; the window never shows more
    // than the service will wait (a window that was frozen catches up).
    return std::min(shown - 1, deadlineStart());
}

void ServiceGuard::checkPassword(GateAction action, const QString& password, Answer answer) {
    const bool settings = action == GateAction::Settings;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(kServiceName), QLatin1String(kObjectPath), QLatin1String(kInterface),
        settings ? QStringLiteral("OpenSettings") : QStringLiteral("Enter"));
    message << password;
    const auto answered = [this, settings, password](bool right) {
        if (right && settings)
            password_ = password;
        return right;
    };
    if (mode_ != QDBus::Block) {
        const QDBusMessage reply = bus_.call(message, mode_, kGateTimeoutMs);
        answer(answered(reply.type() == QDBusMessage::ReplyMessage &&
                        reply.arguments().value(0).toBool()));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kGateTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, answered, answer = std::move(answer)] {
                watcher->deleteLater();
                const QDBusPendingReply<bool> reply = *watcher;
                answer(answered(reply.isValid() && reply.value()));
            });
}

void ServiceGuard::settingsClosed(bool confirmed) {
    password_.clear();
    call(QStringLiteral("CloseSettings"), {confirmed});
    refresh();
}

SettingsAnswer ServiceGuard::applySettings(const SettingsInput& input) {
    // Checked here too, so that a fault is told at once.
    if (const SettingsAnswer fault = CheckSettingsInput(input); fault != SettingsAnswer::Stored)
        return fault;
    const QDBusMessage reply = call(QStringLiteral("ApplySettings"),
                                    {password_, input.from, input.to, input.duration,
                                     input.resetRemaining, input.autoStart, input.clockLock},
                                    kGateTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return SettingsAnswer::SaveFailed;
    const auto answer = SettingsAnswer(reply.arguments().value(0).toInt());
    refresh();
    return answer;
}

SettingsAnswer ServiceGuard::storePassword(const QString& password) {
    const QDBusMessage reply =
        call(QStringLiteral("StorePassword"), {password_, password}, kGateTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return SettingsAnswer::SaveFailed;
    const auto answer = SettingsAnswer(reply.arguments().value(0).toInt());
    if (answer == SettingsAnswer::Stored)
        password_ = password;
    return answer;
}

void ServiceGuard::endComputer(bool restart, const std::function<void()>& unloadWindows) {
    unloadWindows();
    call(restart ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"));
}

void ServiceGuard::onClockNotice(const QString& text) {
    beeper_.beep();
    Q_EMIT clockNotice(text);
}

}  // namespace morvaline::guard
