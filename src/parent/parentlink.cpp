/*
 * Carries the parent's window's calls to the service's parent interface without blocking, and
 * passes on the service's Asked signal. call() counts calls still pending in waiting_ and hands
 * each reply, or error reply, to its callback, then emits answered(). change() makes an
 * interactive call. It passes on only normal replies and turns every error into a refused() text
 * through refusalText().
 */
#include "parentlink.h"

#include "parenttexts.h"
#include "protocol/names.h"
#include "protocol/parentcall.h"

#include <QDBusPendingCallWatcher>

namespace morvaline::parent {

ParentLink::ParentLink(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Only the service's own signal: the bus name's owner is the sender.
    bus_.connect(QLatin1String(protocol::kServiceName), QLatin1String(protocol::kParentPath),
                 QLatin1String(protocol::kParentInterface), QStringLiteral("Asked"), this,
                 SLOT(onAsked(QString, int)));
}

void ParentLink::onAsked(const QString& user, int minutes) {
    Q_EMIT asked(user, minutes);
}

void ParentLink::call(const QString& method, const QVariantList& args, bool interactive,
                      Done done) {
    // With no bus, done still runs, at once, with a NoServer error made here, so callers handle
    // one path. waiting_ and answered() are left untouched in this case.
    if (!bus_.isConnected()) {
        done(QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                       texts::kNoBus));
        return;
    }
    ++waiting_;
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(protocol::ParentCall(method, args, interactive),
                                                   protocol::ParentReplyMs(interactive)),
                                    this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // The count drops before done runs, so a callback that reads waiting() already
                // sees this call as finished. answered() comes after done.
                --waiting_;
                done(w->reply());
                Q_EMIT answered();
            });
}

void ParentLink::change(const QString& method, const QVariantList& args, Done done) {
    call(method, args, true, [this, done = std::move(done)](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            done(reply);
        else
            Q_EMIT refused(refusalText(reply));
    });
}

QString ParentLink::refusalText(const QDBusMessage& error) {
    // Checked first, because the error that call() makes for a missing bus carries this name.
    if (error.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoServer"))
        return texts::kNoBus;
    switch (protocol::RefusalOf(error)) {
        case protocol::Refusal::NotAuthorised:
            return texts::kNotAuthorised;
        case protocol::Refusal::PasswordNeeded:
            return texts::kPasswordNeeded;
        case protocol::Refusal::GuardedCaller:
            return texts::kGuardedCaller;
        case protocol::Refusal::NoService:
            return texts::kNoService;
        case protocol::Refusal::Busy:
            return texts::kBusy;
        // A refusal with no text of its own falls through to the service's own message.
        case protocol::Refusal::Other:
            break;
    }
    return texts::kRefused.arg(error.errorMessage());
}

}  // namespace morvaline::parent
