#pragma once

#include "dayrule.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace morvaline {

inline constexpr char kWeekFileName[] = "week.toml";
// A week takes a few hundred bytes; anything much larger is no week the parent wrote.
inline constexpr qint64 kWeekFileLimit = 4096;
inline constexpr int kMostIntervals = 4;

// What reading a week file gave: the week, or why the file was refused as a whole and on which
// line (0 when no line is to blame).
struct WeekReading {
    std::optional<WeekRules> week;
    int line = 0;
    QString fault;

    // "line N: fault", for the journal and standard error.
    QString faultText() const;
};

// Reads the week's TOML strictly: tables mon … sun, each with `duration` ("HH.MM") and
// `intervals` (one to four "HH.MM-HH.MM", in order, not overlapping; a day without play may
// leave them out); before them, the end of play: `at_zero` ("poweroff", "logout", "lock"),
// `lock_grace` (minutes), `pause_when_locked` (true/false), `pause_when_idle` (minutes, 0 never).
// Anything else refuses the whole file.
WeekReading DecodeWeek(const QByteArray& bytes);

// What is wrong with the next of a day's intervals after those before it.
enum class IntervalFault { None, EndsBeforeBegins, OverlapsPrevious };
IntervalFault CheckNextInterval(const QList<PlayInterval>& before, const PlayInterval& next);
// A day with play says when: a duration without intervals cannot stand.
bool LacksIntervals(const DayRule& day);

// The week file's text for `week`: the end of play's keys that differ from the defaults, then a
// table for each day with a rule of its own, Monday first. Reads back as the same week.
QByteArray EncodeWeek(const WeekRules& week);

// The week file beside the settings, looked at again whenever its stamp changes. A file that is
// refused leaves the last good week in force; a removed file leaves the settings' day.
class WeekFile {
public:
    enum class Change { None, Taken, Refused, Removed };

    explicit WeekFile(QString path = {}) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // Reads the file when it changed since the last look.
    Change refresh();
    const WeekRules& rules() const { return rules_; }
    // Why the file was last refused.
    const QString& fault() const { return fault_; }

private:
    struct Stamp {
        QDateTime modified;
        qint64 size = -1;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };

    QString path_;
    std::optional<Stamp> stamp_;
    WeekRules rules_;
    QString fault_;
};

}  // namespace morvaline
