/*
 * Reads and writes the family's week file, a TOML text with top-level end-of-play keys and one
 * table per weekday. DecodeWeek limits the size, blanks non-ASCII bytes inside comments, and
 * parses the text with toml++. It then gives each key to ReadAtZeroKey or ReadDay and stops at the
 * first refusal, with its line and text. EncodeWeek writes the reverse and leaves out default
 * values. WeekFile::refresh reads again only when the file's existence, modification time or size
 * changed, and keeps the last good rules when a new reading is refused.
 */
#include "weekfile.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>

#include <toml++/toml.h>

#include <string_view>

namespace morvaline {

QString WeekReading::faultText() const {
    if (line > 0)
        return QStringLiteral("line %1: %2").arg(line).arg(fault);
    return fault;
}

namespace {

// Same order as WeekRules::days, Monday first, so a key's index here is its day's slot.
constexpr std::array<std::string_view, 7> kDayKeys = {"mon", "tue", "wed", "thu",
                                                      "fri", "sat", "sun"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exactly "HH.MM", 00.00 to 23.59: seconds since midnight.
std::optional<int> ReadHhMm(std::string_view text) {
    if (text.size() != 5 || text[2] != '.')
        return std::nullopt;
    for (const int i : {0, 1, 3, 4}) {
        if (!IsDigit(text[std::size_t(i)]))
            return std::nullopt;
    }
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // Example: "07.30" gives (7 × 60 + 30) × 60 = 27 000 seconds.
    return (hours * 60 + minutes) * 60;
}

// A reading's first fault: the line it sits on (0 when unknown) and the text shown to the parent.
struct Refusal {
    int line = 0;
    QString fault;
};

int LineOf(const toml::node& node) {
    return int(node.source().begin.line);
}

QString Quoted(std::string_view text) {
    return QLatin1Char('"') + QString::fromUtf8(text.data(), qsizetype(text.size())) +
           QLatin1Char('"');
}

// Fills `day` from one weekday table and stops at the first bad key. The duration is required;
// intervals may be missing only when the duration is zero.
std::optional<Refusal> ReadDay(const toml::table& table, std::string_view dayKey, DayRule& day) {
    const QString dayName = QString::fromLatin1(dayKey.data(), qsizetype(dayKey.size()));
    bool hasDuration = false;
    for (const auto& [key, node] : table) {
        const int line = int(key.source().begin.line);
        const QString where = dayName + QLatin1Char('.') + QString::fromUtf8(key.str());
        if (key.str() == "duration") {
            const auto* text = node.as_string();
            const auto seconds = text ? ReadHhMm(text->get()) : std::nullopt;
            if (!seconds)
                return Refusal{line, where + QStringLiteral(" must be \"HH.MM\" (00.00 to 23.59)")};
            day.durationSeconds = *seconds;
            hasDuration = true;
        } else if (key.str() == "intervals") {
            const auto* list = node.as_array();
            // Between one and kMostIntervals entries; an empty array counts as a fault, not as "no
            // intervals".
            if (!list || list->empty() || list->size() > std::size_t(kMostIntervals))
                return Refusal{
                    line,
                    where + QStringLiteral(" must list one to %1 intervals").arg(kMostIntervals)};
            QList<PlayInterval> intervals;
            for (const toml::node& item : *list) {
                const auto* text = item.as_string();
                // A non-string item reads as empty, fails the length test, and is reported as "a
                // value".
                const std::string_view value = text ? std::string_view(text->get()) : "";
                // An entry must be exactly 11 characters with '-' in the middle: "08.00-12.00"
                // gives from 28 800 and to 43 200.
                const auto from = value.size() == 11 && value[5] == '-'
                                      ? ReadHhMm(value.substr(0, 5))
                                      : std::nullopt;
                const auto to = from ? ReadHhMm(value.substr(6)) : std::nullopt;
                const int itemLine = LineOf(item);
                if (!to)
                    return Refusal{itemLine,
                                   where + QStringLiteral(": ") +
                                       (text ? Quoted(value) : QStringLiteral("a value")) +
                                       QStringLiteral(" is not \"HH.MM-HH.MM\"")};
                const PlayInterval next{*from, *to};
                // Each interval is checked only against the last accepted one; that is enough
                // because the accepted ones rise.
                switch (CheckNextInterval(intervals, next)) {
                    case IntervalFault::EndsBeforeBegins:
                        return Refusal{itemLine, where + QStringLiteral(": ") + Quoted(value) +
                                                     QStringLiteral(" ends before it begins")};
                    case IntervalFault::OverlapsPrevious:
                        return Refusal{itemLine, where + QStringLiteral(": ") + Quoted(value) +
                                                     QStringLiteral(" overlaps or precedes the one "
                                                                    "before it")};
                    case IntervalFault::None:
                        break;
                }
                intervals.append(next);
            }
            // Assigned only after every item passed, so a refused list never reaches `day`.
            day.intervals = intervals;
        } else {
            return Refusal{line, QStringLiteral("unknown key ") + where};
        }
    }
    // Missing keys are reported at the table's own line, since no key exists to point at.
    const int line = LineOf(table);
    if (!hasDuration)
        return Refusal{line, QStringLiteral("[%1] has no duration").arg(dayName)};
    if (LacksIntervals(day))
        return Refusal{line, QStringLiteral("[%1] has no intervals").arg(dayName)};
    return std::nullopt;
}

// Used both ways: text to action when reading, action to text when writing.
constexpr std::array<std::pair<std::string_view, EndAction>, 3> kEndActions = {{
    {"poweroff", EndAction::PowerOff},
    {"logout", EndAction::Logout},
    {"lock", EndAction::Lock},
}};

std::optional<int> WholeIn(const toml::node& node, int low, int high) {
    const auto* number = node.as_integer();
    // Only TOML integers count; a float or a quoted number is refused. Both bounds are inclusive.
    if (!number || number->get() < low || number->get() > high)
        return std::nullopt;
    return int(number->get());
}

// A top-level key: the end of play and the pauses. False when `key` is none of them.
bool ReadAtZeroKey(std::string_view key, const toml::node& node, AtZero& atZero,
                   std::optional<Refusal>& refusal) {
    const int line = LineOf(node);
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    if (key == "at_zero") {
        const auto* text = node.as_string();
        const auto at = std::find_if(kEndActions.begin(), kEndActions.end(), [text](const auto& a) {
            return text && a.first == text->get();
        });
        if (at == kEndActions.end())
            refusal = Refusal{line, name + QStringLiteral(" must be \"poweroff\", \"logout\" or "
                                                          "\"lock\"")};
        else
            atZero.action = at->second;
    } else if (key == "lock_grace") {
        // Example: 0 and 61 are refused; 1 and 60 are taken.
        const auto minutes = WholeIn(node, 1, AtZero::kMostLockGraceMinutes);
        if (!minutes)
            refusal = Refusal{
                line,
                name +
                    QStringLiteral(" must be minutes, 1 to %1").arg(AtZero::kMostLockGraceMinutes)};
        else
            atZero.lockGraceMinutes = *minutes;
    } else if (key == "pause_when_locked") {
        const auto* flag = node.as_boolean();
        if (!flag)
            refusal = Refusal{line, name + QStringLiteral(" must be true or false")};
        else
            atZero.pauseWhenLocked = flag->get();
    } else if (key == "pause_when_idle") {
        const auto minutes = WholeIn(node, 0, AtZero::kMostIdleMinutes);
        if (!minutes)
            refusal = Refusal{line, name + QStringLiteral(" must be minutes, 0 (never) to %1")
                                               .arg(AtZero::kMostIdleMinutes)};
        else
            atZero.pauseWhenIdleMinutes = *minutes;
    } else {
        // False lets the caller try the key as a weekday instead.
        return false;
    }
    return true;
}

// The week is ASCII; comments may be in any language. toml++ 3.3 reaches an unreachable point
// on some characters beyond ASCII, so they never get to it: outside a comment they refuse the
// file, inside one they become blanks (comments mean nothing, and the lines stay where they are).
std::optional<int> BlankComments(QByteArray& bytes) {
    // Lines count from 1 to match the parser's line numbers; the comment state ends at each
    // newline.
    int line = 1;
    bool comment = false;
    for (char& c : bytes) {
        if (c == '\n') {
            ++line;
            comment = false;
        } else if (c == '#') {
            comment = true;  // also inside a quoted value, whose form then refuses it anyway
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if (!comment)
                return line;
            // Each byte becomes a space, so byte offsets and line numbers stay as they were; a
            // multi-byte character becomes several spaces.
            c = ' ';
        }
    }
    return std::nullopt;
}

}  // namespace

IntervalFault CheckNextInterval(const QList<PlayInterval>& before, const PlayInterval& next) {
    // Equal ends count too: "10.00-10.00" is refused.
    if (next.from >= next.to)
        return IntervalFault::EndsBeforeBegins;
    // Touching intervals are allowed: "08.00-12.00" then "12.00-13.00" passes, while "11.00-13.00"
    // is refused.
    if (!before.isEmpty() && before.last().to > next.from)
        return IntervalFault::OverlapsPrevious;
    return IntervalFault::None;
}

bool LacksIntervals(const DayRule& day) {
    // A day without play needs no intervals; any other day says when.
    return day.intervals.isEmpty() && day.durationSeconds > 0;
}

QByteArray EncodeWeek(const WeekRules& week) {
    // Example: 27 000 seconds gives "07.30".
    const auto hhmm = [](int seconds) {
        return QStringLiteral("%1.%2")
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .toLatin1();
    };
    QByteArray text;
    // Top-level keys come before the first table; each only when it is not the default, so
    // that a week without them reads as it always did.
    const AtZero plain;
    const AtZero& atZero = week.atZero;
    // kEndActions covers every EndAction, so this search always finds an entry.
    if (atZero.action != plain.action) {
        const auto at =
            std::find_if(kEndActions.begin(), kEndActions.end(),
                         [&atZero](const auto& a) { return a.second == atZero.action; });
        text += "at_zero = \"" + QByteArray(at->first.data(), qsizetype(at->first.size())) + "\"\n";
    }
    if (atZero.lockGraceMinutes != plain.lockGraceMinutes)
        text += "lock_grace = " + QByteArray::number(atZero.lockGraceMinutes) + '\n';
    if (atZero.pauseWhenLocked != plain.pauseWhenLocked)
        text +=
            atZero.pauseWhenLocked ? "pause_when_locked = true\n" : "pause_when_locked = false\n";
    if (atZero.pauseWhenIdleMinutes != plain.pauseWhenIdleMinutes)
        text += "pause_when_idle = " + QByteArray::number(atZero.pauseWhenIdleMinutes) + '\n';
    for (std::size_t i = 0; i < week.days.size(); ++i) {
        const auto& day = week.days.at(i);
        if (!day)
            continue;
        // A blank line separates each table from whatever came before it.
        if (!text.isEmpty())
            text += '\n';
        text += '[' + QByteArray(kDayKeys.at(i).data(), qsizetype(kDayKeys.at(i).size())) +
                "]\nduration = \"" + hhmm(day->durationSeconds) + "\"\n";
        // A day without intervals gets no intervals key; ReadDay takes that back only when the
        // duration is zero.
        if (day->intervals.isEmpty())
            continue;
        QByteArrayList intervals;
        for (const PlayInterval& interval : day->intervals)
            intervals += '"' + hhmm(interval.from) + '-' + hhmm(interval.to) + '"';
        text += "intervals = [" + intervals.join(", ") + "]\n";
    }
    return text;
}

WeekReading DecodeWeek(const QByteArray& original) {
    QByteArray bytes = original;
    WeekReading reading;
    // Files over the limit are refused before parsing; refresh reads one byte past the limit so
    // that they show up here.
    if (bytes.size() > kWeekFileLimit) {
        reading.fault = QStringLiteral("the file is larger than %1 bytes").arg(kWeekFileLimit);
        return reading;
    }
    if (const auto line = BlankComments(bytes)) {
        reading.line = *line;
        reading.fault = QStringLiteral("a character beyond ASCII outside a comment");
        return reading;
    }
    toml::table parsed;
    try {
        // toml++ reports a syntax error by throwing; its line and description become the reading's
        // fault.
        parsed = toml::parse(std::string_view(bytes.constData(), bytes.size()));
    } catch (const toml::parse_error& error) {
        reading.line = int(error.source().begin.line);
        reading.fault =
            QString::fromUtf8(error.description().data(), qsizetype(error.description().size()));
        return reading;
    }
    WeekRules week;
    // Any refusal ends the reading with no week, so a file is taken either whole or not at all.
    for (const auto& [key, node] : parsed) {
        const int line = int(key.source().begin.line);
        std::optional<Refusal> refusal;
        if (ReadAtZeroKey(key.str(), node, week.atZero, refusal)) {
            if (refusal) {
                reading.line = refusal->line;
                reading.fault = refusal->fault;
                return reading;
            }
            continue;
        }
        // A key that is neither an end-of-play key nor a weekday is refused, and the message names
        // every accepted key.
        const auto at = std::find(kDayKeys.begin(), kDayKeys.end(), key.str());
        if (at == kDayKeys.end()) {
            reading.line = line;
            reading.fault = QStringLiteral("unknown day ") + Quoted(key.str()) +
                            QStringLiteral(
                                " (mon tue wed thu fri sat sun; at_zero, lock_grace, "
                                "pause_when_locked, pause_when_idle)");
            return reading;
        }
        const auto* table = node.as_table();
        if (!table) {
            reading.line = line;
            reading.fault = Quoted(key.str()) + QStringLiteral(" must be a table: [") +
                            QString::fromUtf8(key.str()) + QLatin1Char(']');
            return reading;
        }
        DayRule day;
        if (const auto refusal = ReadDay(*table, key.str(), day)) {
            reading.line = refusal->line;
            reading.fault = refusal->fault;
            return reading;
        }
        // The key's place in kDayKeys is its slot in WeekRules::days.
        week.days.at(std::size_t(at - kDayKeys.begin())) = day;
    }
    reading.week = week;
    return reading;
}

WeekFile::Change WeekFile::refresh() {
    const QFileInfo info(path_);
    Stamp stamp;
    // A missing file gets a stamp of its own, so its appearance or removal counts as a change.
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.modified = info.lastModified();
        stamp.size = info.size();
    }
    // The first call always reads, because stamp_ starts empty.
    if (stamp_ && *stamp_ == stamp)
        return Change::None;
    // Any difference from the default, in the days or in the end-of-play choices, counts as having
    // had a week.
    const bool hadWeek = rules_ != WeekRules();
    // Stored before reading, so a refused file is not read again until it changes.
    stamp_ = stamp;
    if (!stamp.exists) {
        rules_ = WeekRules();
        fault_.clear();
        // A removed file reports Removed only when rules were in force; losing a default week
        // changes nothing.
        return hadWeek ? Change::Removed : Change::None;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        fault_ = file.errorString();
        // A file that cannot be opened keeps the rules in force, as does one that cannot be parsed
        // below.
        return Change::Refused;
    }
    // Never more than the limit and a byte, whatever the file claims to be.
    const WeekReading reading = DecodeWeek(file.read(kWeekFileLimit + 1));
    if (!reading.week) {
        fault_ = reading.faultText();
        return Change::Refused;
    }
    fault_.clear();
    rules_ = *reading.week;
    // Taken is returned even when the new rules equal the old.
    return Change::Taken;
}

}  // namespace morvaline
