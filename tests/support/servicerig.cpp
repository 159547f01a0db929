/*
 * Runs a GuardService in this process on a PrivateBus, beside a fake logind that reports one
 * session "c1" for the current uid and the user named after the settings folder. Each rig numbers
 * its three connection names from a counter, so rigs in one run never reuse a connection. client()
 * gives a ServiceGuard on the rig's client connection. The trigger methods each end with sync(),
 * which drains events and round-trips a Ping through the service, so everything the service sent
 * earlier has reached the client. The destructor removes the service and the logind objects before
 * closing any connection.
 */
#include "support/servicerig.h"

#include "service/guardservice.h"
#include "system/platform.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

namespace morvaline::test {

// >> has to read the fields in the same order that << writes them, which is the order of the
// structure's D-Bus signature.
QDBusArgument& operator<<(QDBusArgument& a, const LoginEntry& e) {
    a.beginStructure();
    a << e.id << e.uid << e.user << e.seat << e.path;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, LoginEntry& e) {
    a.beginStructure();
    a >> e.id >> e.uid >> e.user >> e.seat >> e.path;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const LoginUser& u) {
    a.beginStructure();
    a << u.uid << u.path;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, LoginUser& u) {
    a.beginStructure();
    a >> u.uid >> u.path;
    a.endStructure();
    return a;
}

namespace {
// ListSessions and GetSessionByPID both give this one path, and it is where the session object is
// exported.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
// sync() waits five seconds past this before it gives up.
constexpr int kPingTimeoutMs = 60'000;
// Never decremented, so a third rig in a run gets names ending in 3 even after the first two are
// gone.
int rigs = 0;
}  // namespace

// Only the exact value "service" selects the service; an unset or different variable means the
// rules run in-process.
bool TestingWithService() {
    return qEnvironmentVariable("MORVALINE_TEST_RULES") == QLatin1String("service");
}

QList<LoginEntry> SessionLogin::ListSessions() {
    return {LoginEntry{QStringLiteral("c1"), uid_, user_, QStringLiteral("seat0"),
                       QDBusObjectPath(kSessionPath)}};
}

QStringList SessionLogin::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

// Locked because SessionLogin's slots run on the login thread while calls() is read from the test
// thread.
void SessionLogin::note(const QString& call) {
    QMutexLocker lock(&mutex_);
    calls_.append(call);
}

QDBusObjectPath SessionLogin::GetSessionByPID(uint) {
    return QDBusObjectPath(kSessionPath);
}

// For the folder "/tmp/abc" the user is "abc" and the service is given "/tmp", the folder that
// holds it.
ServiceRig::ServiceRig(const QString& folder, const sys::Platform& platform)
    : user_(QFileInfo(folder).fileName()),
      login_(new SessionLogin(user_, ::getuid())),
      session_(new SessionObject(user_, ::getuid())) {
    // These types must be registered before any of them is sent or received over the bus.
    qDBusRegisterMetaType<LoginEntry>();
    qDBusRegisterMetaType<QList<LoginEntry>>();
    qDBusRegisterMetaType<LoginUser>();
    const int n = ++rigs;
    loginName_ = QStringLiteral("rig-login-%1").arg(n);
    serviceName_ = QStringLiteral("rig-service-%1").arg(n);
    clientName_ = QStringLiteral("rig-client-%1").arg(n);

    // logind answers from a thread of its own: the service asks it with blocking calls.
    login_->moveToThread(&loginThread_);
    session_->moveToThread(&loginThread_);
    loginThread_.start();
    // The fake logind has a connection of its own, so the service reaches it as a separate peer:
    // slots of login_ and properties of session_ are exported there.
    QDBusConnection login = bus_.connect(loginName_);
    login.registerObject(QStringLiteral("/org/freedesktop/login1"), login_,
                         QDBusConnection::ExportAllSlots);
    login.registerObject(kSessionPath, session_, QDBusConnection::ExportAllProperties);
    login.registerService(QStringLiteral("org.freedesktop.login1"));

    QDBusConnection serviceBus = bus_.connect(serviceName_);
    service_ = std::make_unique<service::GuardService>(
        serviceBus, serviceBus, QFileInfo(folder).absolutePath(), platform.clock,
        platform.clockSetter, platform.clockChanges, platform.power);
    serviceBus.registerObject(QLatin1String(guard::kObjectPath), service_.get(),
                              QDBusConnection::ExportAdaptors);
    serviceBus.registerService(QLatin1String(guard::kServiceName));
    // Started only after the object and the service name are registered, so clients can reach it
    // from the start.
    service_->start();
}

ServiceRig::~ServiceRig() {
    // Every exported object goes while its connection is still open: closing a connection
    // unhooks its objects later, in the bus thread, and one deleted by then crashed it.
    service_.reset();
    loginThread_.quit();
    loginThread_.wait();
    delete login_;
    delete session_;
    // The connections close last, after every object exported on them is gone.
    QDBusConnection::disconnectFromBus(clientName_);
    QDBusConnection::disconnectFromBus(serviceName_);
    QDBusConnection::disconnectFromBus(loginName_);
}

std::unique_ptr<guard::ServiceGuard> ServiceRig::client(const sys::Platform& platform) {
    // Every call connects under clientName_, so all clients of one rig share the connection that
    // sync() pings over.
    auto client = std::make_unique<guard::ServiceGuard>(bus_.connect(clientName_), platform.clock,
                                                        platform.beeper);
    // The service answers from this same thread: wait for it with the event loop running.
    client->setCallMode(QDBus::BlockWithGui);
    return client;
}

void ServiceRig::prepareForSleep(bool start) {
    // Sent from the logind connection as logind would send it, true before the sleep and false
    // after; sync() waits until the service has handled it.
    QDBusMessage sleep = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    sleep << start;
    QDBusConnection(loginName_).send(sleep);
    sync();
}

bool ServiceRig::answerRequest(bool yes) {
    // The result is taken before sync(), which only delivers what the service sent in response.
    const bool answered = service_->engine().answerRequest(user_, yes);
    sync();
    return answered;
}

void ServiceRig::look() {
    service_->lookAtUsers();
    sync();
}

void ServiceRig::checkDeadlines() {
    service_->engine().checkDeadlines();
    sync();
}

void ServiceRig::sync() {
    // The windows are told once the service's event is done.
    QCoreApplication::processEvents();
    // What the service sent before its answer to this reaches the window before the answer.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QLatin1String(guard::kServiceName), QLatin1String(guard::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // Not QDBusConnection::call(BlockWithGui): under load its wait once missed the answer and
    // never woke. The answer is also looked for every 20 ms, and a lost one fails loudly.
    QDBusPendingCallWatcher answer(QDBusConnection(clientName_).asyncCall(ping, kPingTimeoutMs));
    // The loop wakes either on the answer or every 20 ms, so a finished answer is always seen
    // within 20 ms; after 65 s without one, qFatal ends the run.
    QEventLoop loop;
    QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(20);
    const QDeadlineTimer deadline(kPingTimeoutMs + 5000);
    while (!answer.isFinished() && !deadline.hasExpired())
        loop.exec();
    if (!answer.isFinished() || answer.isError())
        qFatal("the service did not answer a ping: %s", qPrintable(answer.error().message()));
    // This also delivers the service's signals that arrived together with the ping's answer.
    QCoreApplication::processEvents();
}

void ServiceRig::saveRunningPeriods() {
    service_->saveRunningPeriods();
}

SettingsStore& ServiceRig::store() {
    // The store of the rig's only user, named after the settings folder.
    return *service_->storeOf(user_);
}

}  // namespace morvaline::test
