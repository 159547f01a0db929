/*
 * Turns morvalinectl's command words into calls on the guard service and prints the replies.
 * RunCommand registers the D-Bus type for lists of maps and hands the words to a Command.
 * Command::run looks up the first word in a table of member functions. Each command checks its
 * word count and values, printing usage and returning kUsage on a mistake. It then goes through
 * call, which reports any refusal on err and gives no reply, so the command returns kFailed.
 * Replies are read as variant maps keyed by name and written to out; new passwords are read twice
 * from in.
 */
#include "ctlcommands.h"

#include "parentclient.h"
#include "protocol/names.h"
#include "protocol/parentcall.h"
#include "system/terminal.h"
#include "timerules/clocktext.h"
#include "timerules/keyfilters.h"
#include "timerules/settingsedit.h"

#include <QDBusMetaType>
#include <QFile>
#include <QHash>

#include <functional>
#include <optional>

namespace morvaline::ctl {

namespace {

// Whole hours and minutes as HH.MM, each zero-padded to two digits, with leftover seconds dropped:
// 4530 gives 4530/3600 = 1 and 4530/60 % 60 = 15, so 01.15. A field width only pads, so 100 hours
// prints as 100.00.
QString Duration(qint64 seconds) {
    return QStringLiteral("%1.%2")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

// The day's rule as a parent reads it: "01.15 in 15.30-18.00".
QString RuleText(const QVariantMap& user) {
    // An empty intervals value reads as no play at all. The duration still shows, as 00.00 when
    // the map has no duration key, because a missing QVariant converts to 0.
    const QString intervals = user.value(QStringLiteral("intervals")).toString();
    return Duration(user.value(QStringLiteral("duration")).toLongLong()) +
           (intervals.isEmpty() ? QStringLiteral(", no play") : QStringLiteral(" in ") + intervals);
}

// Maps the service's numeric answer to a message. NotAllowed, and any number the switch does not
// name, falls through to refused.
QString SettingsAnswerText(int answer) {
    switch (SettingsAnswer(answer)) {
        case SettingsAnswer::Stored:
            return QStringLiteral("stored");
        case SettingsAnswer::FromTooShort:
            return QStringLiteral("--from is not a time HH.MM");
        case SettingsAnswer::ToTooShort:
            return QStringLiteral("--to is not a time HH.MM");
        case SettingsAnswer::DurationTooShort:
            return QStringLiteral("--duration is not a duration HH.MM");
        case SettingsAnswer::FromNotBeforeTo:
            return QStringLiteral("the start of play must come before its end");
        case SettingsAnswer::DurationTooLong:
            return QStringLiteral("the duration does not fit between the start and the end");
        case SettingsAnswer::SaveFailed:
            return QStringLiteral("the settings could not be saved; nothing changed");
        case SettingsAnswer::BadPassword:
            return QStringLiteral("a password is one to ten letters A to Z and digits");
        case SettingsAnswer::NotAllowed:
            break;
    }
    return QStringLiteral("refused");
}

// Holds one invocation: a copy of the command's words, with args_[0] being the command name, plus
// the client and the three streams, which are borrowed by reference.
class Command {
public:
    Command(const QStringList& args, ParentClient& client, QTextStream& in, QTextStream& out,
            QTextStream& err)
        : args_(args), client_(client), in_(in), out_(out), err_(err) {}

    int run();

private:
    // Prints the reason, then the whole usage text, and returns kUsage; callers return its value
    // directly.
    int usage(const QString& why) {
        err_ << "morvalinectl: " << why << "\n" << UsageText() << Qt::flush;
        return kUsage;
    }
    // For errors once the words are accepted: prints only the reason and returns kFailed.
    int fail(const QString& why) {
        err_ << "morvalinectl: " << why << Qt::endl;
        return kFailed;
    }
    // The call's reply, or none with the refusal said.
    std::optional<QDBusMessage> call(const QString& method, const QVariantList& args = {});
    std::optional<QString> newPassword();
    std::optional<int> minutes(const QString& text, int most);

    int list();
    int show();
    int grant();
    int free();
    int set();
    int week();
    int requests();
    int answer();
    int usage();
    int guard();
    int unguard();

    QStringList args_;
    ParentClient& client_;
    QTextStream& in_;
    QTextStream& out_;
    QTextStream& err_;
};

// Returns the reply only for a normal method return. Every error reply is sorted by RefusalOf and
// explained on err, so callers only need to return kFailed on nullopt.
std::optional<QDBusMessage> Command::call(const QString& method, const QVariantList& args) {
    // Without a bus connection no message is sent at all.
    if (!client_.connected()) {
        fail(QStringLiteral("no system bus"));
        return std::nullopt;
    }
    const QDBusMessage reply = client_.call(method, args);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply;
    // NotAuthorised keeps the service's error text and adds where polkit asks for the password.
    // GuardedCaller, Busy and Other print only the service's text.
    switch (protocol::RefusalOf(reply)) {
        case protocol::Refusal::PasswordNeeded:
            err_ << "morvalinectl: this needs an administrator's password, and --no-ask-password "
                    "was given"
                 << Qt::endl;
            break;
        case protocol::Refusal::NotAuthorised:
            err_ << "morvalinectl: " << reply.errorMessage()
                 << " (polkit's agent asks for an administrator's password: on a terminal, or "
                    "in a desktop session)"
                 << Qt::endl;
            break;
        case protocol::Refusal::NoService:
            err_ << "morvalinectl: the guard service (morvalined) is not running" << Qt::endl;
            break;
        case protocol::Refusal::GuardedCaller:
        case protocol::Refusal::Busy:
        case protocol::Refusal::Other:
            err_ << "morvalinectl: " << reply.errorMessage() << Qt::endl;
            break;
    }
    return std::nullopt;
}

std::optional<QString> Command::newPassword() {
    out_ << "The parent's password: one to ten letters (A to Z) and digits; small letters count "
            "as capitals."
         << Qt::endl;
    const auto first =
        TypePassword(sys::ReadSecret(in_, out_, QStringLiteral("Parent's password: ")));
    // An entry that TypePassword rejects, or turns into an empty string, ends the command here,
    // before the second prompt.
    if (!first || first->isEmpty()) {
        fail(QStringLiteral("a password is one to ten letters A to Z and digits; nothing changed"));
        return std::nullopt;
    }
    const auto second = TypePassword(sys::ReadSecret(in_, out_, QStringLiteral("Again: ")));
    // Both sides are optionals. A rejected second entry compares unequal to the accepted first one
    // and fails the same way.
    if (second != first) {
        fail(QStringLiteral("the two passwords differ; nothing changed"));
        return std::nullopt;
    }
    return *first;
}

// Takes a whole number from 1 to most inclusive; it serves both grant's minutes (most 720) and
// usage's --days (most 56).
std::optional<int> Command::minutes(const QString& text, int most) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text that toInt rejects fails the same way as an out-of-range value. With most 720, 0 and
    // 721 give none and 720 passes.
    if (!ok || value < 1 || value > most)
        return std::nullopt;
    return value;
}

int Command::list() {
    if (args_.size() != 1)
        return usage(QStringLiteral("list takes nothing more"));
    const auto reply = call(QStringLiteral("ListUsers"));
    if (!reply)
        return kFailed;
    const QList<QVariantMap> users = protocol::ReplyMaps(reply->arguments().value(0));
    if (users.isEmpty()) {
        out_ << "Nobody is guarded." << Qt::endl;
        return kDone;
    }
    // A negative width in arg pads on the right, so the column is left-aligned; LEFT's positive 9
    // pads on the left, so it is right-aligned.
    out_ << QStringLiteral("%1  %2  %3  %4  %5")
                .arg(QStringLiteral("USER"), -12)
                .arg(QStringLiteral("TODAY"), -28)
                .arg(QStringLiteral("LEFT"), 9)
                .arg(QStringLiteral("NOW"), -8)
                .arg(QStringLiteral("REQUEST"))
         << "\n";
    for (const QVariantMap& u : users) {
        const int asked = u.value(QStringLiteral("askedMinutes")).toInt();
        // NOW reads playing, or in when some session is open, or -. A user whose guards flag is
        // false shows off, whatever the other fields say.
        QString now = u.value(QStringLiteral("playing")).toBool()
                          ? QStringLiteral("playing")
                          : (u.value(QStringLiteral("sessions")).toInt() > 0 ? QStringLiteral("in")
                                                                             : QStringLiteral("-"));
        if (!u.value(QStringLiteral("guards")).toBool())
            now = QStringLiteral("off");
        out_ << QStringLiteral("%1  %2  %3  %4  %5")
                    .arg(u.value(QStringLiteral("user")).toString(), -12)
                    .arg(RuleText(u), -28)
                    .arg(LeftText(u.value(QStringLiteral("left")).toLongLong()), 9)
                    .arg(now, -8)
                    .arg(asked > 0 ? QStringLiteral("%1 min").arg(asked) : QStringLiteral("-"))
             << "\n";
    }
    // Rows end in \n without flushing; this single flush sends them all.
    out_ << Qt::flush;
    return kDone;
}

int Command::show() {
    if (args_.size() != 2)
        return usage(QStringLiteral("show takes a user"));
    const auto reply = call(QStringLiteral("ShowUser"), {args_[1]});
    if (!reply)
        return kFailed;
    // Keys missing from the ShowUser map print as empty text, and missing flags print as their
    // false branch.
    const QVariantMap u = protocol::ReplyMap(reply->arguments().value(0));
    auto text = [&u](const char* key) { return u.value(QLatin1String(key)).toString(); };
    out_ << "User:        " << text("user") << "\n";
    out_ << "Guarded:     "
         << (u.value(QStringLiteral("autoStart")).toBool()
                 ? "yes"
                 : "no, the autostart switch is off: sessions are not guarded")
         << "\n";
    out_ << "Day:         " << text("dayDuration") << " from " << text("from") << " to "
         << text("to") << "\n";
    out_ << "Clock lock:  " << (u.value(QStringLiteral("clockLock")).toBool() ? "on" : "off")
         << "\n";
    out_ << "Today:       " << text("accountDay") << ", " << RuleText(u)
         << (u.value(QStringLiteral("fromWeek")).toBool() ? " (the week's)" : " (the day's)")
         << "\n";
    out_ << "Left:        " << LeftText(u.value(QStringLiteral("left")).toLongLong())
         << (u.value(QStringLiteral("playing")).toBool() ? ", playing now" : "") << "\n";
    if (const int asked = u.value(QStringLiteral("askedMinutes")).toInt(); asked > 0)
        out_ << "Request:     " << asked << " minutes, waiting\n";
    // A weekFault key is printed as a refusal beside the week heading. The week text itself is
    // printed as sent, with a newline added only if it lacks one.
    if (u.contains(QStringLiteral("week"))) {
        out_ << "Week:"
             << (u.contains(QStringLiteral("weekFault"))
                     ? QStringLiteral(" refused, ") + text("weekFault") +
                           QStringLiteral("; the last good week stays")
                     : QString())
             << "\n"
             << text("week");
        if (!text("week").endsWith(QLatin1Char('\n')))
            out_ << "\n";
    } else {
        out_ << "Week:        none, every day is the day above\n";
    }
    out_ << Qt::flush;
    return kDone;
}

int Command::grant() {
    if (args_.size() != 3)
        return usage(QStringLiteral("grant takes a user and minutes"));
    // Minutes are checked against 1 to 720 (twelve hours) before any call is made, so a bad count
    // never reaches the service.
    const auto count = minutes(args_[2], 12 * 60);
    if (!count)
        return usage(QStringLiteral("minutes are a whole number from 1 to 720"));
    const auto reply = call(QStringLiteral("Grant"), {args_[1], *count});
    if (!reply)
        return kFailed;
    // The reply's first argument is the time left today, formatted by LeftText as in list.
    out_ << *count << " minutes granted to " << args_[1] << "; left today "
         << LeftText(reply->arguments().value(0).toLongLong()) << "." << Qt::endl;
    return kDone;
}

int Command::free() {
    if (args_.size() != 2)
        return usage(QStringLiteral("free takes a user"));
    const auto reply = call(QStringLiteral("Free"), {args_[1]});
    if (!reply)
        return kFailed;
    // The reply counts the sessions freed. Zero gets its own sentence, and one takes the singular.
    const int freed = reply->arguments().value(0).toInt();
    if (freed == 0)
        out_ << args_[1] << " has no session to free." << Qt::endl;
    else
        out_ << freed << (freed == 1 ? " session" : " sessions") << " of " << args_[1]
             << " free until it ends." << Qt::endl;
    return kDone;
}

int Command::set() {
    if (args_.size() < 3)
        return usage(QStringLiteral("set takes a user and what to change"));
    // Collects every option into one map for a single SetDay call. A repeated option keeps its
    // last value, because insert replaces the earlier one.
    QVariantMap values;
    for (int i = 2; i < args_.size(); ++i) {
        const QString& option = args_[i];
        // The password key is only a marker at this point. It is filled after the loop, so a bad
        // later option is reported before any password prompt.
        if (option == QLatin1String("--password")) {
            values.insert(QStringLiteral("password"), QString());
            continue;
        }
        if (option == QLatin1String("--reset-today")) {
            values.insert(QStringLiteral("resetToday"), true);
            continue;
        }
        static const QHash<QString, QString> kTimes = {
            {QStringLiteral("--duration"), QStringLiteral("duration")},
            {QStringLiteral("--from"), QStringLiteral("from")},
            {QStringLiteral("--to"), QStringLiteral("to")}};
        // Every other option takes the next word, consumed by ++i. An option left last with no
        // value is reported as needing one, even if the option is unknown.
        if (i + 1 >= args_.size())
            return usage(option + QStringLiteral(" takes a value"));
        const QString value = args_[++i];
        if (kTimes.contains(option)) {
            // Whatever ReadClockText accepts must also be exactly five characters with the dot
            // third, as in 01.15. Ranges and order are answered by the service through
            // SettingsAnswer.
            if (!ReadClockText(value) || value.size() != 5 || value[2] != QLatin1Char('.'))
                return usage(option + QStringLiteral(" takes HH.MM, such as 01.15"));
            values.insert(kTimes[option], value);
        } else if (option == QLatin1String("--clock-lock")) {
            if (value != QLatin1String("on") && value != QLatin1String("off"))
                return usage(QStringLiteral("--clock-lock takes on or off"));
            values.insert(QStringLiteral("clockLock"), value == QLatin1String("on"));
        } else {
            return usage(QStringLiteral("unknown option: ") + option);
        }
    }
    if (values.contains(QStringLiteral("password"))) {
        const auto password = newPassword();
        if (!password)
            return kFailed;
        values.insert(QStringLiteral("password"), *password);
    }
    const auto reply = call(QStringLiteral("SetDay"), {args_[1], values});
    if (!reply)
        return kFailed;
    const int answer = reply->arguments().value(0).toInt();
    // Any answer other than Stored, NotAllowed included, becomes a failure carrying that answer's
    // text.
    if (answer != int(SettingsAnswer::Stored))
        return fail(SettingsAnswerText(answer) + QStringLiteral("; nothing changed"));
    out_ << "Stored for " << args_[1] << "." << Qt::endl;
    return kDone;
}

int Command::week() {
    // With only a user, prints the week text exactly as sent. An empty week is explained on err,
    // and the command still succeeds.
    if (args_.size() == 2) {
        const auto reply = call(QStringLiteral("GetWeek"), {args_[1]});
        if (!reply)
            return kFailed;
        const QString text = reply->arguments().value(0).toString();
        if (text.isEmpty())
            err_ << "morvalinectl: " << args_[1] << " has no week: every day is the day set "
                 << "with `set`" << Qt::endl;
        out_ << text << Qt::flush;
        return kDone;
    }
    if (args_.size() != 3)
        return usage(QStringLiteral("week takes a user and, to replace it, a file or -"));
    if (args_[2] == QLatin1String("--remove")) {
        // Removing a week sends an empty text to SetWeek; the reply's content is not read.
        if (!call(QStringLiteral("SetWeek"), {args_[1], QString()}))
            return kFailed;
        out_ << "The week of " << args_[1] << " is removed: every day is the day set with `set`."
             << Qt::endl;
        return kDone;
    }
    QFile input;
    // The comma expression sets the file name before opening. For -, the QFile wraps the process's
    // standard input.
    const bool opened = args_[2] == QLatin1String("-")
                            ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(args_[2]), input.open(QIODevice::ReadOnly));
    if (!opened)
        return fail(args_[2] + QStringLiteral(": ") + input.errorString());
    // Larger than any week the service takes, so that it names the fault.
    const QByteArray bytes = input.read(64 * 1024);
    // Whitespace-only input is refused here rather than sent, because an empty text is what
    // --remove sends.
    if (bytes.trimmed().isEmpty())
        return fail(
            QStringLiteral("the week is empty; nothing changed (to remove the week: "
                           "week USER --remove)"));
    const auto reply = call(QStringLiteral("SetWeek"), {args_[1], QString::fromUtf8(bytes)});
    if (!reply)
        return kFailed;
    out_ << "The week of " << args_[1] << " is in force." << Qt::endl;
    return kDone;
}

int Command::requests() {
    if (args_.size() != 1)
        return usage(QStringLiteral("requests takes nothing more"));
    const auto reply = call(QStringLiteral("Requests"));
    if (!reply)
        return kFailed;
    const QList<QVariantMap> all = protocol::ReplyMaps(reply->arguments().value(0));
    if (all.isEmpty()) {
        out_ << "No request waits." << Qt::endl;
        return kDone;
    }
    // replace changes the temporary string made by toString, not the reply map.
    for (const QVariantMap& r : all)
        out_ << r.value(QStringLiteral("user")).toString() << " asks for "
             << r.value(QStringLiteral("minutes")).toInt() << " minutes (asked at "
             << r.value(QStringLiteral("asked"))
                    .toString()
                    .replace(QLatin1Char('T'), QLatin1Char(' '))
             << ")\n";
    out_ << "Answer with: morvalinectl answer USER yes|no" << Qt::endl;
    return kDone;
}

int Command::answer() {
    // Only the exact words yes and no are taken; any other spelling is a usage error.
    if (args_.size() != 3 || (args_[2] != QLatin1String("yes") && args_[2] != QLatin1String("no")))
        return usage(QStringLiteral("answer takes a user and yes or no"));
    const bool yes = args_[2] == QLatin1String("yes");
    const auto reply = call(QStringLiteral("Answer"), {args_[1], yes});
    if (!reply)
        return kFailed;
    out_ << (yes ? "Granted." : "Refused.") << Qt::endl;
    return kDone;
}

// This is the usage command, an overload of the usage(why) helper. run's table needs a static_cast
// to pick this zero-argument one.
int Command::usage() {
    int days = 7;
    // --days must be exactly the third and fourth words. Without it the count stays 7, and it
    // reuses minutes for its 1 to 56 check.
    if (args_.size() == 4 && args_[2] == QLatin1String("--days")) {
        const auto n = minutes(args_[3], 56);
        if (!n)
            return usage(QStringLiteral("--days takes 1 to 56"));
        days = *n;
    } else if (args_.size() != 2) {
        return usage(QStringLiteral("usage takes a user and, optionally, --days N"));
    }
    const auto reply = call(QStringLiteral("Usage"), {args_[1], days});
    if (!reply)
        return kFailed;
    out_ << "DAY         PLAYED  GRANTED  ALLOWED  LAST PERIOD\n";
    for (const QVariantMap& d : protocol::ReplyMaps(reply->arguments().value(0))) {
        const QString ended = d.value(QStringLiteral("ended")).toString();
        // Only a day with no end time and nothing played or granted prints dashes. A day with only
        // an end time still gets a full row, with its zero durations shown as 00.00.
        if (ended.isEmpty() && d.value(QStringLiteral("played")).toLongLong() == 0 &&
            d.value(QStringLiteral("granted")).toLongLong() == 0) {
            // No line that day: nothing counted.
            out_ << d.value(QStringLiteral("day")).toString() << "       -        -        -  -\n";
            continue;
        }
        out_ << QStringLiteral("%1  %2  %3  %4  %5")
                    .arg(d.value(QStringLiteral("day")).toString(), -10)
                    .arg(Duration(d.value(QStringLiteral("played")).toLongLong()), 6)
                    .arg(Duration(d.value(QStringLiteral("granted")).toLongLong()), 7)
                    .arg(Duration(d.value(QStringLiteral("allowance")).toLongLong()), 7)
                    .arg(ended.isEmpty() ? QStringLiteral("-") : ended)
             << "\n";
    }
    out_ << Qt::flush;
    return kDone;
}

int Command::guard() {
    bool takeOver = false;
    if (args_.size() == 3 && args_[2] == QLatin1String("--take-over"))
        takeOver = true;
    else if (args_.size() != 2)
        return usage(QStringLiteral("guard takes a user and, optionally, --take-over"));
    // root is refused here, before the password is asked, so no call is made for it.
    if (args_[1] == QLatin1String("root"))
        return fail(QStringLiteral("root is never guarded"));
    const auto password = newPassword();
    if (!password)
        return kFailed;
    // --take-over travels as a flag in the same options map as the new password.
    const auto reply = call(QStringLiteral("Guard"),
                            {args_[1], QVariantMap{{QStringLiteral("password"), *password},
                                                   {QStringLiteral("takeOver"), takeOver}}});
    if (!reply)
        return kFailed;
    // The service's text is printed as sent, with no newline added.
    out_ << reply->arguments().value(0).toString() << Qt::flush;
    return kDone;
}

int Command::unguard() {
    if (args_.size() != 2)
        return usage(QStringLiteral("unguard takes a user"));
    const auto reply = call(QStringLiteral("Unguard"), {args_[1]});
    if (!reply)
        return kFailed;
    // As with guard, the reply's text is the whole output.
    out_ << reply->arguments().value(0).toString() << Qt::flush;
    return kDone;
}

int Command::run() {
    if (args_.isEmpty())
        return usage(QStringLiteral("a command is needed"));
    using Run = int (Command::*)();
    // Built once, on the first run; the static_cast picks the zero-argument usage over the
    // usage(why) helper.
    static const QHash<QString, Run> kCommands = {
        {QStringLiteral("list"), &Command::list},
        {QStringLiteral("show"), &Command::show},
        {QStringLiteral("grant"), &Command::grant},
        {QStringLiteral("free"), &Command::free},
        {QStringLiteral("set"), &Command::set},
        {QStringLiteral("week"), &Command::week},
        {QStringLiteral("requests"), &Command::requests},
        {QStringLiteral("answer"), &Command::answer},
        {QStringLiteral("usage"), static_cast<Run>(&Command::usage)},
        {QStringLiteral("guard"), &Command::guard},
        {QStringLiteral("unguard"), &Command::unguard}};
    const auto it = kCommands.constFind(args_.first());
    if (it == kCommands.constEnd())
        return usage(QStringLiteral("unknown command: ") + args_.first());
    // (this->**it) calls the member function that the iterator holds, on this Command.
    return (this->**it)();
}

}  // namespace

// Lists every command that run's table accepts; usage(why) prints it after each word error.
QString UsageText() {
    return QStringLiteral(
        "Usage: morvalinectl [--no-ask-password] COMMAND\n"
        "  list                          the guarded users today\n"
        "  show USER                     the day, the week and today's account\n"
        "  grant USER MINUTES            extra time today\n"
        "  free USER                     the user's open sessions free until they end\n"
        "  set USER [--duration HH.MM] [--from HH.MM] [--to HH.MM]\n"
        "           [--clock-lock on|off] [--reset-today] [--password]\n"
        "                                the day and the password\n"
        "  week USER [FILE|-|--remove]   print the week, replace it, or remove it\n"
        "  requests                      the requests for more time\n"
        "  answer USER yes|no            answer a request\n"
        "  usage USER [--days N]         the record of play, a line a day\n"
        "  guard USER [--take-over]      guard the user's sessions (asks the password)\n"
        "  unguard USER                  guard them no longer\n");
}

int RunCommand(const QStringList& args, ParentClient& client, QTextStream& in, QTextStream& out,
               QTextStream& err) {
    // QList<QVariantMap> is registered with D-Bus before any call, so replies carrying such lists
    // can be read by ReplyMaps.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    return Command(args, client, in, out, err).run();
}

}  // namespace morvaline::ctl
