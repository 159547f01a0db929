/*
 * Runs a private dbus-daemon from a config written into a temporary folder, reads its address from
 * the first line the daemon prints, and hands out named connections to it. Recorder keeps a
 * mutex-guarded list of call descriptions and a countdown of refusals; the logind and timedated
 * fakes record each incoming D-Bus call as text and answer with a D-Bus error while refusals
 * remain. FakeSystemServices moves both fakes onto a thread of their own, exports them and claims
 * their well-known names on a connection named "services". Its destructor undoes this before
 * deleting them.
 */
#include "support/privatebus.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/prctl.h>
#include <csignal>

namespace morvaline::test {

// If the config cannot be written, or the daemon does not start within five seconds, the
// constructor returns with address_ empty, so started() reports false.
PrivateBus::PrivateBus() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The config lets any connection own any name and send anywhere, and has the daemon listen on
    // a socket inside dir_, which is removed with the object.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n")
                   .arg(dir_.path())
                   .toUtf8());
    file.close();
    // The bus ends with the test even when the test does not get to end it (a fatal
    // failure, a timeout's SIGKILL).
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // --print-address=1 makes the daemon write its address to stdout for the read below; --nofork
    // keeps it the very process daemon_ watches and later kills.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000))
        return;
    // Each wait lasts at most five seconds; if the daemon exits before printing a line, the loop
    // stops and address_ ends up empty.
    while (daemon_.state() == QProcess::Running && !daemon_.canReadLine())
        daemon_.waitForReadyRead(5000);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

// kill() sends SIGKILL; waiting reaps the daemon before dir_ and its socket go.
PrivateBus::~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished(5000);
}

// Qt hands back the existing connection when one by this name is already open, so callers pass
// distinct names.
QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name);
}

QStringList Recorder::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

void Recorder::record(const QString& call) {
    QMutexLocker lock(&mutex_);
    calls_ << call;
}

// With 2 set, the first two calls return true and every later one returns false.
bool Recorder::refuseNext() {
    QMutexLocker lock(&mutex_);
    if (refusals_ <= 0)
        return false;
    --refusals_;
    return true;
}

void Recorder::setRefusals(int refusals) {
    QMutexLocker lock(&mutex_);
    refusals_ = refusals;
}

// The call is recorded before refuseNext(), so refused calls also show in calls(); message()
// describes the D-Bus call this slot is answering.
void FakeLogin::answer(const QString& call) {
    recorder.record(call + (message().isInteractiveAuthorizationAllowed()
                                ? QStringLiteral(" interactive-auth")
                                : QString()));
    // The error reply takes the place of the empty reply Qt would otherwise send.
    if (recorder.refuseNext())
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                       QStringLiteral("refused by the test"));
}

void FakeLogin::PowerOff(bool interactive) {
    answer(QStringLiteral("PowerOff(%1)").arg(interactive ? "true" : "false"));
}

void FakeLogin::Reboot(bool interactive) {
    answer(QStringLiteral("Reboot(%1)").arg(interactive ? "true" : "false"));
}

void FakeLogin::PowerOffWithFlags(qulonglong flags) {
    // Switching withFlagsMethod off answers as if the method were not there, and nothing is
    // recorded.
    if (!withFlagsMethod) {
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                       QStringLiteral("no such method"));
        return;
    }
    // logind before 256 calls SD_LOGIND_SKIP_INHIBITORS an invalid flag.
    if (!knowsSkipInhibitors && (flags & (1u << 4))) {
        // With knowsSkipInhibitors off, flags 16 is refused and not recorded, while flags 0 goes
        // on to answer().
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                       QStringLiteral("Invalid flags parameter"));
        return;
    }
    answer(QStringLiteral("PowerOffWithFlags(%1)").arg(flags));
}

// A relative call of five seconds is recorded as "SetTime(5000000, true, false)"; it is recorded
// before any refusal.
void FakeTimedate::SetTime(qlonglong usecUtc, bool relative, bool interactive) {
    recorder.record(QStringLiteral("SetTime(%1, %2, %3)")
                        .arg(usecUtc)
                        .arg(relative ? "true" : "false")
                        .arg(interactive ? "true" : "false"));
    if (recorder.refuseNext())
        sendErrorReply(QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"),
                       QStringLiteral("Automatic time synchronization is enabled"));
}

FakeSystemServices::FakeSystemServices(const PrivateBus& bus)
    : login(new FakeLogin),
      timedate(new FakeTimedate),
      connection_(bus.connect(QStringLiteral("services"))) {
    // The objects are moved before the thread starts and before they are exported, so their slots
    // run on thread_ and answer even while the test thread waits on a blocking call.
    login->moveToThread(&thread_);
    timedate->moveToThread(&thread_);
    thread_.start();
    connection_.registerObject(QStringLiteral("/org/freedesktop/login1"), login,
                               QDBusConnection::ExportAllSlots);
    connection_.registerObject(QStringLiteral("/org/freedesktop/timedate1"), timedate,
                               QDBusConnection::ExportAllSlots);
    connection_.registerService(QStringLiteral("org.freedesktop.login1"));
    connection_.registerService(QStringLiteral("org.freedesktop.timedate1"));
}

// Names and objects are unregistered while the connection is still open, and the thread is stopped
// before the objects are deleted so no slot is running during the delete.
FakeSystemServices::~FakeSystemServices() {
    connection_.unregisterService(QStringLiteral("org.freedesktop.login1"));
    connection_.unregisterService(QStringLiteral("org.freedesktop.timedate1"));
    connection_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    connection_.unregisterObject(QStringLiteral("/org/freedesktop/timedate1"));
    thread_.quit();
    thread_.wait();
    delete login;
    delete timedate;
    QDBusConnection::disconnectFromBus(QStringLiteral("services"));
}

}  // namespace morvaline::test
