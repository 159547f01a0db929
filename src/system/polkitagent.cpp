/*
 * Starts polkit's terminal agent, pkttyagent, as a child process and kills it again, and tests
 * whether a session already has a polkit agent. start() spawns the agent with a pipe end as fd 3,
 * then waits until the agent closes it or kRegisterMs passes. The destructor ends the child with
 * SIGTERM and reaps it. PolkitAgentPresence registers a short-lived probe agent for the session
 * and reads the answer: an accepted registration means no agent was there.
 */
#include "polkitagent.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QVariantMap>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace morvaline::sys {

namespace {

constexpr char kAgent[] = "/usr/bin/pkttyagent";

}  // namespace

bool TextAgent::start(QString* error) {
    // An agent that is already running counts as started.
    if (pid_ > 0)
        return true;
    int notify[2];
    // O_CLOEXEC keeps the pipe out of the child; only the copy that dup2 places at fd 3 stays open
    // there.
    if (::pipe2(notify, O_CLOEXEC) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // The agent closes its end of the pipe once polkit has it registered.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, notify[1], 3);
    char agent[] = "pkttyagent";
    char notifyFd[] = "--notify-fd";
    char three[] = "3";
    char fallback[] = "--fallback";
    char* argv[] = {agent, notifyFd, three, fallback, nullptr};
    // The child gets "--notify-fd 3 --fallback" and the parent's environment.
    const int spawned = posix_spawn(&pid_, kAgent, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(notify[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(notify[0]);
        *error = QStringLiteral("%1: %2").arg(QLatin1String(kAgent),
                                              QString::fromLocal8Bit(strerror(spawned)));
        return false;
    }
    pollfd wait{notify[0], POLLIN, 0};
    int ready = 0;
    do {
        // Waits at most kRegisterMs (10 s); a signal only restarts the wait. A ready count of 0
        // means the wait timed out.
        ready = ::poll(&wait, 1, kRegisterMs);
    } while (ready < 0 && errno == EINTR);
    char byte = 0;
    // A byte or end-of-file both count as the signal. End-of-file also comes when the agent exits,
    // so the next line checks whether it has ended.
    const bool registered = ready > 0 && ::read(notify[0], &byte, 1) >= 0;
    ::close(notify[0]);
    int status = 0;
    if (!registered || ::waitpid(pid_, &status, WNOHANG) == pid_) {
        *error = QStringLiteral("polkit's textual agent did not start");
        // A child that is still running is stopped and reaped. A child already reaped by the check
        // above makes this waitpid fail, so it is not signalled.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return false;
    }
    return true;
}

TextAgent::~TextAgent() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the agent, waiting again when a signal interrupts the wait.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

AgentPresence PolkitAgentPresence(QDBusConnection systemBus, const QString& sessionId) {
    // An empty session id or a disconnected bus gives Unknown without asking polkit.
    if (sessionId.isEmpty() || !systemBus.isConnected())
        return AgentPresence::Unknown;
    const QString service = QStringLiteral("org.freedesktop.PolicyKit1");
    const QString path = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
    const QString iface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
    // (sa{sv}): the session as polkit names it.
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("unix-session")
            << QVariantMap{{QStringLiteral("session-id"), sessionId}};
    subject.endStructure();
    const QString probePath = QStringLiteral("/org/morvaline/AgentProbe");
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, iface, QStringLiteral("RegisterAuthenticationAgent"));
    // Arguments: the subject, locale "C", and the probe's object path.
    call << QVariant::fromValue(subject) << QStringLiteral("C") << probePath;
    const QDBusMessage reply = systemBus.call(call, QDBus::Block, kProbeMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        QDBusMessage undo = QDBusMessage::createMethodCall(
            service, path, iface, QStringLiteral("UnregisterAuthenticationAgent"));
        undo << QVariant::fromValue(subject) << probePath;
        // The probe is withdrawn at once, so the session keeps no agent because of the test.
        systemBus.call(undo, QDBus::Block, kProbeMs);
        return AgentPresence::Absent;
    }
    // Any other error, a timeout or a refusal, tells nothing either way.
    if (reply.errorMessage().contains(QLatin1String("already exists")))
        return AgentPresence::Present;
    return AgentPresence::Unknown;
}

}  // namespace morvaline::sys
