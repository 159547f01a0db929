/*
 * Talks to systemd-logind on the given bus. It lists and reads login sessions, finds the session
 * of a process or of a user's display, locks, ends or kills sessions, and powers the machine off
 * or restarts it. Every call blocks and forbids interactive authorization. Signals flow only after
 * follow is called: new sessions, removed sessions and sleep are passed straight on, while session
 * property changes are gathered by object path and, after the changedLook_ delay, each such
 * session is read again in full and emitted as sessionChanged.
 */
#include "logind.h"

#include "logging.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace morvaline::sys {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// SD_LOGIND_SKIP_INHIBITORS (systemd 256 and later).
constexpr quint64 kSkipInhibitors = quint64(1) << 4;

}  // namespace

// The single-shot timer turns a burst of PropertiesChanged signals into one read per session.
Logind::Logind(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    changedLook_.setSingleShot(true);
    changedLook_.setInterval(kChangedLookMs);
    connect(&changedLook_, &QTimer::timeout, this, &Logind::lookAtChanged);
}

QDBusMessage Logind::call(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& args, int timeoutMs) const {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    // No password prompt may appear; without the right, logind refuses the call.
    message.setInteractiveAuthorizationAllowed(false);
    return bus_.call(message, QDBus::Block, timeoutMs);
}

void Logind::follow() {
    // All three manager signals go to one slot, which tells them apart by member name.
    for (const char* name : {"SessionNew", "SessionRemoved", "PrepareForSleep"}) {
        bus_.connect(kService, kPath, kManager, QLatin1String(name), this,
                     SLOT(onManagerSignal(QDBusMessage)));
    }
    // Every session's changes (no path: all of logind's objects; the session's own are kept).
    bus_.connect(kService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this, SLOT(onSessionChanged(QDBusMessage)));
}

bool Logind::session(const QDBusObjectPath& path, LoginSession* out, bool* gone) {
    const QDBusMessage reply =
        call(path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("GetAll"), {QStringLiteral("org.freedesktop.login1.Session")});
    // gone is true only when logind no longer knows the object, as when the session ended between
    // listing and asking. Other errors, such as a timeout, leave it false.
    if (gone)
        *gone = reply.type() == QDBusMessage::ErrorMessage &&
                (reply.errorName() == u"org.freedesktop.DBus.Error.UnknownObject" ||
                 reply.errorName() == u"org.freedesktop.DBus.Error.UnknownMethod");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariantMap props = qdbus_cast<QVariantMap>(reply.arguments().first());
    out->id = props.value(QStringLiteral("Id")).toString();
    out->user = props.value(QStringLiteral("Name")).toString();
    out->sessionClass = props.value(QStringLiteral("Class")).toString();
    out->startedUs = props.value(QStringLiteral("TimestampMonotonic")).toULongLong();
    out->locked = props.value(QStringLiteral("LockedHint")).toBool();
    // Active defaults to true when missing, while the other hints default to false.
    out->active = props.value(QStringLiteral("Active"), true).toBool();
    out->idle = props.value(QStringLiteral("IdleHint")).toBool();
    out->idleSinceUs = props.value(QStringLiteral("IdleSinceHintMonotonic")).toULongLong();
    // User is a struct (uo): the uid and the user's object.
    const QDBusArgument user = props.value(QStringLiteral("User")).value<QDBusArgument>();
    uint uid = 0;
    QDBusObjectPath userPath;
    user.beginStructure();
    user >> uid >> userPath;
    user.endStructure();
    out->uid = uid;
    // Only a session with an id counts as read.
    return !out->id.isEmpty();
}

std::optional<QList<LoginSession>> Logind::sessions() {
    QList<LoginSession> result;
    const QDBusMessage reply = call(kPath, kManager, QStringLiteral("ListSessions"), {});
    // A failed listing gives nullopt rather than an empty list, so callers do not take every
    // session for ended.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    QList<QDBusObjectPath> paths;
    list.beginArray();
    while (!list.atEnd()) {
        QString id, user, seat;
        uint uid = 0;
        QDBusObjectPath path;
        list.beginStructure();
        // Each entry is the id, uid, user name, seat and object path; only the path is kept,
        // because the class must be asked per session.
        list >> id >> uid >> user >> seat >> path;
        list.endStructure();
        paths.append(path);
    }
    list.endArray();
    // The list has no class: each session is asked.
    for (const QDBusObjectPath& path : std::as_const(paths)) {
        LoginSession s;
        bool gone = false;
        if (session(path, &s, &gone))
            result.append(s);
        else if (!gone)
            return std::nullopt;  // a session not looked at is not a session that ended
    }
    return result;
}

QString Logind::sessionOfPid(uint pid) {
    const QDBusMessage reply =
        call(kPath, kManager, QStringLiteral("GetSessionByPID"), {QVariant::fromValue(pid)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    LoginSession s;
    // The session object named for the pid is read for its id. An unknown pid or an unreadable
    // session gives an empty string.
    return session(reply.arguments().first().value<QDBusObjectPath>(), &s) ? s.id : QString();
}

QString Logind::displaySessionOf(uint uid) {
    const QDBusMessage user =
        call(kPath, kManager, QStringLiteral("GetUser"), {QVariant::fromValue(uid)});
    if (user.type() != QDBusMessage::ReplyMessage || user.arguments().isEmpty())
        return QString();
    // A second step: the user object found by GetUser is asked for its Display property.
    const QDBusMessage reply =
        call(user.arguments().first().value<QDBusObjectPath>().path(),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.freedesktop.login1.User"), QStringLiteral("Display")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    // Display is a struct (so): the session's id and object.
    const QDBusArgument display =
        reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString id;
    QDBusObjectPath path;
    display.beginStructure();
    display >> id >> path;
    display.endStructure();
    return id;
}

void Logind::onManagerSignal(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // SessionNew carries the id and the object path, and the session is read in full before it is
    // emitted. SessionRemoved passes on only the id, since the object is gone.
    if (message.member() == QLatin1String("SessionNew") && args.size() == 2) {
        LoginSession s;
        if (session(args.at(1).value<QDBusObjectPath>(), &s))
            Q_EMIT sessionNew(s);
    } else if (message.member() == QLatin1String("SessionRemoved") && !args.isEmpty()) {
        Q_EMIT sessionRemoved(args.at(0).toString());
    } else if (message.member() == QLatin1String("PrepareForSleep") && !args.isEmpty()) {
        // logind sends true before the machine sleeps and false after it wakes.
        Q_EMIT prepareForSleep(args.at(0).toBool());
    }
}

void Logind::onSessionChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // PropertiesChanged from other logind objects, such as users or seats, is ignored.
    if (args.isEmpty() || args.at(0).toString() != u"org.freedesktop.login1.Session")
        return;
    static const QStringList kHints = {QStringLiteral("LockedHint"), QStringLiteral("Active"),
                                       QStringLiteral("IdleHint"),
                                       QStringLiteral("IdleSinceHintMonotonic")};
    const QVariantMap changed =
        args.size() > 1 ? qdbus_cast<QVariantMap>(args.at(1)) : QVariantMap();
    const QStringList invalidated = args.size() > 2 ? args.at(2).toStringList() : QStringList();
    bool hints = false;
    for (const QString& name : kHints)
        hints = hints || changed.contains(name) || invalidated.contains(name);
    if (!hints)
        return;
    // A set, so several changes to one session within the delay lead to one read.
    changedPaths_.insert(message.path());
    // The timer is not restarted while running, so a busy session is read at most once per
    // kChangedLookMs after its first change.
    if (!changedLook_.isActive())
        changedLook_.start();
}

void Logind::lookAtChanged() {
    // Taken and emptied first, so paths added while emitting wait for the next look.
    const QSet<QString> paths = std::exchange(changedPaths_, {});
    for (const QString& path : paths) {
        // Asked again as a whole: the signal may carry only a part, and the path is no id.
        LoginSession s;
        // A session that ended meanwhile cannot be read and is skipped.
        if (session(QDBusObjectPath(path), &s))
            Q_EMIT sessionChanged(s);
    }
}

bool Logind::askManager(const QString& method, const QVariantList& args) {
    const QDBusMessage reply = call(kPath, kManager, method, args);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // The first argument is logged too; for the session calls it is the session id.
    qCWarning(lcSystem).noquote() << method << args.value(0).toString()
                                  << "refused:" << reply.errorName() << reply.errorMessage();
    return false;
}

bool Logind::lockSession(const QString& id) {
    return askManager(QStringLiteral("LockSession"), {id});
}

bool Logind::terminateSession(const QString& id) {
    return askManager(QStringLiteral("TerminateSession"), {id});
}

bool Logind::killSession(const QString& id) {
    // Sends signal 9 to all of the session's processes.
    return askManager(QStringLiteral("KillSession"),
                      {id, QStringLiteral("all"), QVariant::fromValue<qint32>(9)});
}

bool Logind::power(const QString& method, const QVariantList& args, QString* errorName) {
    // Power calls use their own timeout, kPowerTimeoutMs.
    const QDBusMessage reply = call(kPath, kManager, method, args, kPowerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (errorName)
        *errorName = reply.errorName();
    qCWarning(lcSystem).noquote() << method << "refused:" << reply.errorName()
                                  << reply.errorMessage();
    return false;
}

bool Logind::requestShutdown() {
    // The false argument is logind's interactive flag.
    return power(QStringLiteral("PowerOff"), {false});
}

bool Logind::requestRestart() {
    return power(QStringLiteral("Reboot"), {false});
}

bool Logind::requestForcedShutdown() {
    QString error;
    // Since systemd 257 even root's flags 0 respect block inhibitors; SKIP_INHIBITORS gets
    // past them. An older logind calls the flag invalid: flags 0 ignore inhibitors there.
    if (power(QStringLiteral("PowerOffWithFlags"), {QVariant::fromValue(kSkipInhibitors)}, &error))
        return true;
    // Flags 0 are tried only when the flag itself was refused as an invalid argument.
    if (error == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") &&
        power(QStringLiteral("PowerOffWithFlags"), {QVariant::fromValue<quint64>(0)}, &error))
        return true;
    // error holds the last refusal; UnknownMethod means this logind has no PowerOffWithFlags, so
    // plain PowerOff is asked.
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        return power(QStringLiteral("PowerOff"), {false});
    return false;
}

}  // namespace morvaline::sys
