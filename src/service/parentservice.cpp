/*
 * Serves the parent's side of the guard over D-Bus: each public slot hands its work to authorised,
 * which refuses callers it cannot identify, callers over their call allowance and callers that are
 * guarded users or sit in a guarded session. Root's calls then run at once, and other callers run
 * once polkit answers yes for the slot's action. Replies are always sent later on bus_, so every
 * slot's own return value is a placeholder. The work closures read and change the engine's
 * accounts, the per-user settings store and the week file in each user's folder under stateDir_.
 * Changes that the engine must notice end with lookAtUsers.
 */
#include "parentservice.h"

#include "callers.h"
#include "engine/guardengine.h"
#include "engine/useraccount.h"
#include "guardcommands.h"
#include "logging.h"
#include "protocol/names.h"
#include "settings/atomicfile.h"
#include "settings/settingstable.h"
#include "settings/weekfile.h"
#include "timerules/clocktext.h"
#include "timerules/settingsedit.h"

#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <pwd.h>

namespace morvaline::service {

namespace {

// D-Bus standard error names for refusals, bad arguments and "retry with interaction allowed".
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kNeedsPassword =
    QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
const QString kLimitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// Turns one of the protocol's char* error-name constants into the QString that createErrorReply
// takes.
QString Error(const char* name) {
    return QLatin1String(name);
}

// Name of the account with this uid, or an empty string when the password database has no entry
// for it.
QString UserOfUid(uint uid) {
    const passwd* pw = getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Joins the day's play intervals as clock texts, "from-to" pairs separated by ", ".
QString IntervalsText(const DayRule& rule) {
    QStringList parts;
    for (const PlayInterval& i : rule.intervals)
        parts << ClockText(i.from) + QLatin1Char('-') + ClockText(i.to);
    return parts.join(QStringLiteral(", "));
}

// The error reply shared by every call that names a user who is not guarded now.
QDBusMessage NotGuarded(const QDBusMessage& call, const QString& user) {
    return call.createErrorReply(QLatin1String(protocol::kErrorNotGuarded),
                                 QStringLiteral("%1 is not guarded").arg(user));
}

QDBusMessage Reply(const QDBusMessage& call, const QVariant& value) {
    return call.createReply(value);
}

}  // namespace

// The system bus goes only to polkit_, while replies go out on bus_, the connection the calls
// arrive on.
ParentService::ParentService(QDBusConnection bus, QDBusConnection systemBus, Callers& callers,
                             engine::GuardEngine& engine, QString stateDir, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      callers_(callers),
      engine_(engine),
      stateDir_(std::move(stateDir)),
      polkit_(std::move(systemBus)) {
    // Needed so that QtDBus can marshal the QList<QVariantMap> that ListUsers, Requests and Usage
    // send.
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

bool ParentService::isGuardedUser(const QString& user) const {
    // The engine's own rule of who is guarded: a plain name with settings in the service's folder.
    return !engine_.folderOf(user).isEmpty();
}

// Reads at most one byte past kWeekFileLimit, so a file over the limit comes back longer than any
// text SetWeek accepts. A missing or unreadable file gives an empty string.
QString ParentService::weekText(const QString& user) const {
    QFile week(QDir(engine_.folderOf(user)).filePath(QLatin1String(kWeekFileName)));
    return week.open(QIODevice::ReadOnly) ? QString::fromUtf8(week.read(kWeekFileLimit + 1))
                                          : QString();
}

// Folders under stateDir_, sorted by name, kept only when the engine also treats that name as
// guarded. A stray folder without settings is left out.
QStringList ParentService::guardedUsers() const {
    QStringList users;
    const QStringList folders =
        QDir(stateDir_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& user : folders) {
        if (isGuardedUser(user))
            users << user;
    }
    return users;
}

// The gate in front of every slot. It must run inside the slot's own call, because message() gives
// the D-Bus call being handled. Each refusal here ends the call with an error at once, and the
// work never runs.
void ParentService::authorised(const char* action, Work work) {
    const QDBusMessage call = message();
    Callers::Caller* caller = callers_.of(call.service());
    if (!caller) {
        sendErrorReply(kAccessDenied, QStringLiteral("the caller cannot be told"));
        return;
    }
    const uint uid = caller->uid;
    // Counts against the same per-uid allowance that the child's calls use, so floods are refused
    // before polkit is ever involved.
    if (!callers_.admit(uid)) {
        sendErrorReply(kLimitsExceeded, QStringLiteral("Too many calls; try again later"));
        return;
    }
    // Never a prompt in the child's session: its own calls, and any call from a session
    // guarded now, are refused before polkit is asked.
    if (isGuardedUser(UserOfUid(uid)) ||
        (!caller->session.isEmpty() && engine_.hasSession(caller->session))) {
        sendErrorReply(kAccessDenied,
                       QStringLiteral("a guarded user's account cannot use the parent's side"));
        return;
    }
    // From here on the slot's return value is not sent. Every path below must send exactly one
    // message on bus_.
    setDelayedReply(true);
    // Root skips polkit and the per-uid waiting count, and its work runs synchronously.
    if (uid == 0) {
        bus_.send(work(call));
        return;
    }
    // At most kChecksPerUid (4) polkit checks per uid may be outstanding, so a fifth concurrent
    // call from the same uid is refused at once. The entry is created here and removed again in
    // the callback once it drops to zero.
    int& waiting = checking_[uid];
    if (waiting >= kChecksPerUid) {
        bus_.send(call.createErrorReply(kLimitsExceeded,
                                        QStringLiteral("Too many questions to polkit waiting")));
        return;
    }
    ++waiting;
    const QString actionId = QLatin1String(action);
    // The callback may run long after this slot returns, so the call and the work are captured by
    // value. Passing the caller's interactive flag lets polkit prompt only when the client allowed
    // it.
    polkit_.check(
        call.service(), actionId, call.isInteractiveAuthorizationAllowed(),
        [this, call, uid, actionId, work = std::move(work)](PolkitAuthority::Answer answer,
                                                            const QString& why) {
            // Decremented before the answer is handled so that every answer kind, including an
            // unreachable polkit, frees the slot.
            if (--checking_[uid] <= 0)
                checking_.remove(uid);
            switch (answer) {
                case PolkitAuthority::Answer::Yes:
                    bus_.send(work(call));
                    return;
                case PolkitAuthority::Answer::NeedsPassword:
                    bus_.send(call.createErrorReply(
                        kNeedsPassword, QStringLiteral("%1 needs authentication; ask with "
                                                       "interaction allowed")
                                            .arg(actionId)));
                    return;
                case PolkitAuthority::Answer::No:
                    bus_.send(call.createErrorReply(
                        kAccessDenied, QStringLiteral("not authorised for %1").arg(actionId)));
                    return;
                case PolkitAuthority::Answer::Unreachable:
                    qCWarning(lcService).noquote() << "polkit cannot be asked:" << why;
                    bus_.send(call.createErrorReply(
                        kAccessDenied,
                        QStringLiteral("polkit cannot be asked whether you may: %1").arg(why)));
                    return;
            }
        });
}

// A snapshot of one guarded user for ListUsers and ShowUser. It is empty when the engine has no
// account for the name, which ListUsers uses to drop such users.
QVariantMap ParentService::today(const QString& user) {
    engine::UserAccount* a = engine_.account(user);
    if (!a)
        return {};
    const AccessResult access = a->access();
    int sessions = 0;
    // Counts the engine's sessions owned by this user. For example, two logins of the user and one
    // of another user give 2.
    const QStringList ids = engine_.sessionIds();
    for (const QString& id : ids)
        sessions += engine_.userOf(id) == user ? 1 : 0;
    // No waiting request reports 0 asked minutes.
    const auto request = engine_.requestOf(user);
    return {
        {QStringLiteral("user"), user},
        {QStringLiteral("guards"), a->guarded()},
        {QStringLiteral("duration"), access.Today.durationSeconds},
        {QStringLiteral("intervals"), IntervalsText(access.Today)},
        {QStringLiteral("fromWeek"), access.FromWeek},
        {QStringLiteral("left"), a->remaining()},
        {QStringLiteral("playing"), a->playing()},
        {QStringLiteral("sessions"), sessions},
        {QStringLiteral("askedMinutes"), request ? request->minutes : 0},
        {QStringLiteral("accountDay"), access.Account.day.toString(Qt::ISODate)},
    };
}

// Every guarded user with an account, in folder-name order. The reply is empty when there are
// none.
QList<QVariantMap> ParentService::ListUsers() {
    authorised(protocol::kActionLook, [this](const QDBusMessage& call) {
        QList<QVariantMap> users;
        const QStringList names = guardedUsers();
        for (const QString& user : names) {
            if (QVariantMap t = today(user); !t.isEmpty())
                users << t;
        }
        return Reply(call, QVariant::fromValue(users));
    });
    return {};
}

// Starts from today's snapshot and adds the stored day texts, the flags and the raw week file.
// When the week text does not decode, weekFault carries the decoder's reason and the text is still
// returned.
QVariantMap ParentService::ShowUser(const QString& user) {
    authorised(protocol::kActionLook, [this, user](const QDBusMessage& call) {
        engine::UserAccount* a = isGuardedUser(user) ? engine_.account(user) : nullptr;
        if (!a)
            return NotGuarded(call, user);
        QVariantMap details = today(user);
        const DayTexts day = a->store().day();
        details.insert(QStringLiteral("from"), day.from);
        details.insert(QStringLiteral("to"), day.to);
        details.insert(QStringLiteral("dayDuration"), day.duration);
        details.insert(QStringLiteral("clockLock"), a->store().clockLock());
        details.insert(QStringLiteral("autoStart"), a->store().autoStart());
        if (const QString week = weekText(user); !week.isEmpty()) {
            details.insert(QStringLiteral("week"), week);
            if (const WeekReading reading = DecodeWeek(week.toUtf8()); !reading.week)
                details.insert(QStringLiteral("weekFault"), reading.faultText());
        }
        return Reply(call, details);
    });
    return {};
}

// Grants extra minutes to today's account and replies with the seconds left that the engine
// reports.
qlonglong ParentService::Grant(const QString& user, int minutes) {
    authorised(protocol::kActionChange, [this, user, minutes](const QDBusMessage& call) {
        // The range is 1 to kMostGrantMinutes (720). A grant of 90 minutes becomes 5400 seconds,
        // computed in 64 bits.
        if (minutes < 1 || minutes > kMostGrantMinutes)
            return call.createErrorReply(
                kInvalidArgs, QStringLiteral("minutes are 1 to %1").arg(kMostGrantMinutes));
        const auto left =
            isGuardedUser(user) ? engine_.grant(user, qint64(minutes) * 60) : std::nullopt;
        if (!left)
            return NotGuarded(call, user);
        return Reply(call, qlonglong(*left));
    });
    return 0;
}

// Replies with the count of sessions that the engine freed for the user.
int ParentService::Free(const QString& user) {
    authorised(protocol::kActionChange, [this, user](const QDBusMessage& call) {
        if (!isGuardedUser(user))
            return NotGuarded(call, user);
        const int freed = engine_.freeUser(user);
        qCInfo(lcService).noquote()
            << QStringLiteral("%1: %2 sessions freed by a parent").arg(user).arg(freed);
        return Reply(call, freed);
    });
    return 0;
}

// Changes the stored day and replies with the SettingsAnswer as an int.
int ParentService::SetDay(const QString& user, const QVariantMap& values) {
    authorised(protocol::kActionChange, [this, user, values](const QDBusMessage& call) {
        engine::UserAccount* a = isGuardedUser(user) ? engine_.account(user) : nullptr;
        if (!a)
            return NotGuarded(call, user);
        static const QStringList kTexts = {QStringLiteral("duration"), QStringLiteral("from"),
                                           QStringLiteral("to"), QStringLiteral("password")};
        static const QStringList kFlags = {QStringLiteral("clockLock"),
                                           QStringLiteral("resetToday")};
        // Every key is checked before anything is written, so one unknown key or a wrong type
        // rejects the whole call. For example, clockLock sent as the string "true" fails because
        // flags must be bool.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const bool text = kTexts.contains(it.key());
            const bool flag = kFlags.contains(it.key());
            if ((!text && !flag) || (text && it->typeId() != QMetaType::QString) ||
                (flag && it->typeId() != QMetaType::Bool))
                return call.createErrorReply(kInvalidArgs,
                                             QStringLiteral("unknown value: %1").arg(it.key()));
        }
        SettingsStore& store = a->store();
        const auto save = [a] { return a->save(); };
        SettingsAnswer answer = SettingsAnswer::Stored;
        // The day is re-applied only when one of its fields is given. Fields left out keep their
        // stored values, so sending only "to" keeps from, duration and clockLock.
        if (values.contains(QStringLiteral("duration")) ||
            values.contains(QStringLiteral("from")) || values.contains(QStringLiteral("to")) ||
            values.contains(QStringLiteral("clockLock"))) {
            const DayTexts day = store.day();
            const SettingsInput input{
                values.value(QStringLiteral("from"), day.from).toString(),
                values.value(QStringLiteral("to"), day.to).toString(),
                values.value(QStringLiteral("duration"), day.duration).toString(),
                false,
                store.autoStart(),
                values.value(QStringLiteral("clockLock"), store.clockLock()).toBool()};
            answer = morvaline::ApplySettings(input, store, save);
        }
        // Today's account from the day's duration anew, also in a running period.
        if (answer == SettingsAnswer::Stored && values.value(QStringLiteral("resetToday")).toBool())
            a->setLeft(ReadClockText(store.day().duration)->totalSeconds());
        // The password is stored only if the day part, when given, succeeded. The reply then
        // carries the first answer that was not Stored.
        if (answer == SettingsAnswer::Stored && values.contains(QStringLiteral("password")))
            answer = morvaline::StorePassword(values.value(QStringLiteral("password")).toString(),
                                              store, save);
        if (answer == SettingsAnswer::Stored)
            qCInfo(lcService).noquote() << user + QStringLiteral(": the day changed by a parent");
        // The engine is told even when the answer is a refusal.
        engine_.lookAtUsers();
        engine_.accountChanged();
        return Reply(call, int(answer));
    });
    return 0;
}

// The reply is an empty string when the user has no week file.
QString ParentService::GetWeek(const QString& user) {
    authorised(protocol::kActionLook, [this, user](const QDBusMessage& call) {
        if (!isGuardedUser(user))
            return NotGuarded(call, user);
        return Reply(call, weekText(user));
    });
    return {};
}

// Empty text removes the week file, and a missing file counts as success. Any other text is
// limited in its UTF-8 byte size, must decode as a week and is then written atomically, so a bad
// or half-written week never replaces the old file.
void ParentService::SetWeek(const QString& user, const QString& text) {
    authorised(protocol::kActionChange, [this, user, text](const QDBusMessage& call) {
        if (!isGuardedUser(user))
            return NotGuarded(call, user);
        const QString path = QDir(engine_.folderOf(user)).filePath(QLatin1String(kWeekFileName));
        if (text.isEmpty()) {
            if (QFile::exists(path) && !QFile::remove(path))
                return call.createErrorReply(Error(protocol::kErrorFailed),
                                             QStringLiteral("cannot remove %1").arg(path));
        } else {
            const QByteArray bytes = text.toUtf8();
            if (bytes.size() > kWeekFileLimit)
                return call.createErrorReply(
                    Error(protocol::kErrorBadWeek),
                    QStringLiteral("larger than %1 bytes").arg(kWeekFileLimit));
            if (const WeekReading reading = DecodeWeek(bytes); !reading.week)
                return call.createErrorReply(Error(protocol::kErrorBadWeek), reading.faultText());
            QString why;
            if (!WriteFileAtomically(path, bytes, &why))
                return call.createErrorReply(Error(protocol::kErrorFailed), why);
        }
        qCInfo(lcService).noquote() << user + QStringLiteral(": the week changed by a parent");
        engine_.lookAtUsers();
        return call.createReply();
    });
}

// Each waiting request, with the time it was asked as an ISO 8601 text.
QList<QVariantMap> ParentService::Requests() {
    authorised(protocol::kActionLook, [this](const QDBusMessage& call) {
        QList<QVariantMap> all;
        const QList<engine::GuardEngine::Request> requests = engine_.requests();
        for (const auto& r : requests)
            all << QVariantMap{{QStringLiteral("user"), r.user},
                               {QStringLiteral("minutes"), r.minutes},
                               {QStringLiteral("asked"), r.asked.toString(Qt::ISODate)}};
        return Reply(call, QVariant::fromValue(all));
    });
    return {};
}

// No guarded-user check here: the engine's answerRequest decides, and its false becomes the
// NoRequest error.
void ParentService::Answer(const QString& user, bool yes) {
    authorised(protocol::kActionChange, [this, user, yes](const QDBusMessage& call) {
        if (!engine_.answerRequest(user, yes))
            return call.createErrorReply(Error(protocol::kErrorNoRequest),
                                         QStringLiteral("no request of %1 waits").arg(user));
        return call.createReply();
    });
}

// The last days of the user's play record, from 1 to PlayRecord::kDays. A user without a record is
// reported as not guarded.
QList<QVariantMap> ParentService::Usage(const QString& user, int days) {
    authorised(protocol::kActionLook, [this, user, days](const QDBusMessage& call) {
        engine::UserAccount* a = isGuardedUser(user) ? engine_.account(user) : nullptr;
        if (!a || !a->record())
            return NotGuarded(call, user);
        if (days < 1 || days > engine::PlayRecord::kDays)
            return call.createErrorReply(
                kInvalidArgs, QStringLiteral("days are 1 to %1").arg(engine::PlayRecord::kDays));
        // Called before lastDays so that the record is read after noteRunningPlay has done its
        // work.
        a->noteRunningPlay();
        QList<QVariantMap> out;
        const QList<engine::PlayDay> record = a->record()->lastDays(engine_.today(), days);
        for (const engine::PlayDay& d : record)
            out << QVariantMap{{QStringLiteral("day"), d.day.toString(Qt::ISODate)},
                               {QStringLiteral("played"), d.played},
                               {QStringLiteral("granted"), d.granted},
                               {QStringLiteral("allowance"), d.allowance},
                               {QStringLiteral("ended"), d.ended}};
        return Reply(call, QVariant::fromValue(out));
    });
    return {};
}

// Guards a user through the same GuardUser routine as the command line, with its prompts answered
// from the options and its output captured as text.
QString ParentService::Guard(const QString& user, const QVariantMap& options) {
    authorised(protocol::kActionGuard, [this, user, options](const QDBusMessage& call) {
        const QVariant password = options.value(QStringLiteral("password"));
        const QVariant takeOver = options.value(QStringLiteral("takeOver"), false);
        // password is required: a missing one is an invalid QVariant and fails the check. takeOver
        // defaults to false.
        if (password.typeId() != QMetaType::QString || takeOver.typeId() != QMetaType::Bool)
            return call.createErrorReply(kInvalidArgs,
                                         QStringLiteral("a password (s) and takeOver (b)"));
        // The name of uid 0 is compared as well as the literal "root", so a root account under
        // another name is also refused.
        if (UserOfUid(0) == user || user == QLatin1String("root"))
            return call.createErrorReply(Error(protocol::kErrorFailed),
                                         QStringLiteral("root is never guarded"));
        QString said;
        QString fault;
        QTextStream out(&said);
        QTextStream err(&fault);
        const int status =
            GuardUser(user, GuardPaths{stateDir_, QString()},
                      GivenAnswers(password.toString(), takeOver.toBool(), err), out, err);
        // The streams buffer, so they are flushed before said and fault are read.
        out.flush();
        err.flush();
        if (status != 0)
            return call.createErrorReply(Error(protocol::kErrorFailed), fault.trimmed());
        // Success replies with what GuardUser wrote to its output.
        qCInfo(lcService).noquote() << user + QStringLiteral(" guarded by a parent");
        return Reply(call, said);
    });
    return {};
}

QString ParentService::Unguard(const QString& user) {
    // Unguarding works on the name alone. A user the engine no longer guards still goes through
    // UnguardUser, which reports its own failure as NotGuarded.
    authorised(protocol::kActionGuard, [this, user](const QDBusMessage& call) {
        QString said;
        QString fault;
        QTextStream out(&said);
        QTextStream err(&fault);
        // Let go first: what the engine still had to write goes before the folder does.
        if (isGuardedUser(user))
            engine_.dropUser(user);
        if (UnguardUser(user, GuardPaths{stateDir_, QString()}, out, err) != 0) {
            err.flush();
            return call.createErrorReply(Error(protocol::kErrorNotGuarded), fault.trimmed());
        }
        out.flush();
        qCInfo(lcService).noquote() << user + QStringLiteral(" no longer guarded, by a parent");
        return Reply(call, said);
    });
    return {};
}

}  // namespace morvaline::service
