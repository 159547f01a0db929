#include "serviceguard.h"
#include "timerules/logging.h"
#include "timerules/playaccount.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTextStream>

namespace morvaline::guard {

namespace {

// Play is counted by the service; the window follows it on its own clock and asks again about
// once a minute at 250 ms.
constexpr int kSyncEveryTicks = 240;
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
    bus_.connect(QLatin1String(kServiceName), QLatin1String(kObjectPath), QLatin1String(kInterface),
                 QStringLiteral("ClockNotice"), this, SLOT(onClockNotice(QString)));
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
    state_ = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    const auto text = [this](const char* key) {
        return state_.value(QLatin1String(key)).toString();
    };
    const auto on = [this](const char* key) { return state_.value(QLatin1String(key)).toBool(); };
    table_[DailyDuration] = text("duration");
    table_[AllowedFrom] = text("from");
    table_[AllowedTo] = text("to");
    table_[AutoStart] = SwitchText(on("autoStart"));
    table_[ClockLock] = SwitchText(on("clockLock"));
    table_[RemainingToday] =
        QString::number(state_.value(QStringLiteral("remaining")).toLongLong());
    const bool playing = on("playing");
    if (playing && !playing_)
        followPlay(state_.value(QStringLiteral("remainingMs")).toLongLong());
    playing_ = playing;
    return true;
}

const SettingsTable& ServiceGuard::table() {
    refresh();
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
    refresh();
    return {state_.value(QStringLiteral("allowed")).toBool(),
            state_.value(QStringLiteral("remainingText")).toString()};
}

void ServiceGuard::followPlay(qint64 leftMs) {
    startMs_ = clock_.monotonicMs();
    leftMsAtStart_ = leftMs;
    ticksToSync_ = kSyncEveryTicks;
}

bool ServiceGuard::startPlay() {
    const QDBusMessage reply = call(QStringLiteral("StartPlay"));
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
        return false;
    playing_ = false;
    refresh();
    return playing_;
}

qint64 ServiceGuard::playTick() {
    if (--ticksToSync_ <= 0) {
        playing_ = false;  // taken afresh from the service's own count
        refresh();
    }
    // Whole seconds, as the service counts them: a second is gone once it has begun.
    const qint64 leftMs = leftMsAtStart_ - (clock_.monotonicMs() - startMs_);
    const qint64 left = ShownSeconds(leftMs);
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
    return state_.value(QStringLiteral("offSeconds"), kStartDeadlineSeconds).toInt();
}

int ServiceGuard::deadlineAfterTick(int shown) {
    // The service keeps the deadline and the window counts along; the window never shows more
    // than the service will wait (a window that was frozen catches up).
    if (!refresh())
        return shown - 1;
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
        if (right)
            refresh();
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
