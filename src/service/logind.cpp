/*
 * Wraps systemd-logind's Manager on one bus connection: blocking calls read sessions and users,
 * and the Manager's signals come out as Qt signals. Every session is filled in by a
 * Properties.GetAll on its own object, both when listed and when SessionNew arrives. Each call may
 * hold this thread for up to 25 seconds, and a failed answer gives nullopt or an empty id.
 */
#include "logind.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace morvaline::service {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// Generous: logind answers at once, but a busy machine may keep it waiting.
constexpr int kTimeoutMs = 25000;

// Waits for the reply; a timeout or error comes back as an ErrorMessage, which each caller checks
// by type before reading any arguments.
QDBusMessage Call(const QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, kTimeoutMs);
}

}  // namespace

Logind::Logind(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    // All three signals reach one slot, which tells them apart by member name.
    for (const char* name : {"SessionNew", "SessionRemoved", "PrepareForSleep"}) {
        bus_.connect(kService, kPath, kManager, QLatin1String(name), this,
                     SLOT(onManagerSignal(QDBusMessage)));
    }
}

bool Logind::session(const QDBusObjectPath& path, LoginSession* out, bool* gone) {
    const QDBusMessage reply =
        Call(bus_, path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("GetAll"), {QStringLiteral("org.freedesktop.login1.Session")});
    // UnknownObject or UnknownMethod means the session's object is gone, so it ended between being
    // listed and being asked; any other error, or a timeout, leaves gone false.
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
    // User is a struct (uo): the uid and the user's object.
    const QDBusArgument user = props.value(QStringLiteral("User")).value<QDBusArgument>();
    uint uid = 0;
    QDBusObjectPath userPath;
    user.beginStructure();
    user >> uid >> userPath;
    user.endStructure();
    out->uid = uid;
    return !out->id.isEmpty();
}

std::optional<QList<LoginSession>> Logind::sessions() {
    QList<LoginSession> result;
    const QDBusMessage reply = Call(bus_, kPath, kManager, QStringLiteral("ListSessions"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Each entry is (susso): id, uid, user name, seat and object path; only the path is kept,
    // because the class and start time need a per-session read anyway.
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    QList<QDBusObjectPath> paths;
    list.beginArray();
    while (!list.atEnd()) {
        QString id, user, seat;
        uint uid = 0;
        QDBusObjectPath path;
        list.beginStructure();
        list >> id >> uid >> user >> seat >> path;
        list.endStructure();
        paths.append(path);
    }
    list.endArray();
    // The list has no class: each session is asked.
    for (const QDBusObjectPath& path : std::as_const(paths)) {
        LoginSession s;
        bool gone = false;
        // With three paths where the second session has ended, two sessions come back; if the
        // second timed out instead, the whole result is nullopt.
        if (session(path, &s, &gone))
            result.append(s);
        else if (!gone)
            return std::nullopt;  // a session not looked at is not a session that ended
    }
    return result;
}

QString Logind::sessionOfPid(uint pid) {
    const QDBusMessage reply =
        Call(bus_, kPath, kManager, QStringLiteral("GetSessionByPID"), {QVariant::fromValue(pid)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    LoginSession s;
    // A PID outside any session gets an error reply and so an empty string; a session found must
    // also be readable to yield its id.
    return session(reply.arguments().first().value<QDBusObjectPath>(), &s) ? s.id : QString();
}

QString Logind::displaySessionOf(uint uid) {
    const QDBusMessage user =
        Call(bus_, kPath, kManager, QStringLiteral("GetUser"), {QVariant::fromValue(uid)});
    if (user.type() != QDBusMessage::ReplyMessage || user.arguments().isEmpty())
        return QString();
    // GetUser gives the user's object; its Display, read through Properties.Get, arrives inside a
    // variant that is unwrapped before the struct is read.
    const QDBusMessage reply =
        Call(bus_, user.arguments().first().value<QDBusObjectPath>().path(),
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
    // SessionNew carries (id, path); when the session's properties cannot be read, no sessionNew
    // is emitted.
    if (message.member() == QLatin1String("SessionNew") && args.size() == 2) {
        LoginSession s;
        if (session(args.at(1).value<QDBusObjectPath>(), &s))
            Q_EMIT sessionNew(s);
    } else if (message.member() == QLatin1String("SessionRemoved") && !args.isEmpty()) {
        Q_EMIT sessionRemoved(args.at(0).toString());
    } else if (message.member() == QLatin1String("PrepareForSleep") && !args.isEmpty()) {
        Q_EMIT prepareForSleep(args.at(0).toBool());
    }
}

}  // namespace morvaline::service
