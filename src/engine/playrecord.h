#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace morvaline::engine {

inline constexpr char kPlayRecordFileName[] = "usage.tsv";

// One day of a user's play, as the service counted it.
struct PlayDay {
    QDate day;
    qint64 played = 0;     // seconds of play counted
    qint64 granted = 0;    // seconds given by a parent on top of the day's duration
    qint64 allowance = 0;  // the day's duration by its rule
    QString ended;         // how the day's last period ended (see PlayRecord::End)
    bool operator==(const PlayDay&) const = default;
};

// The record of play of one user: one line a day, the newest kDays days, in a text file of the
// user's folder that root reads with standard tools (tab-separated, a header line). Written
// only from the service's own counting; replaced in one step, and never longer than its bound
// whatever the clock or a caller does.
class PlayRecord {
public:
    static constexpr int kDays = 56;  // eight weeks
    // Larger than kDays lines can be: a file beyond it is not read.
    static constexpr qint64 kFileLimit = 16 * 1024;

    // Away: paused because the session was locked, out of front or idle; NotStarted: nobody
    // started play in time, and the time at the computer was taken as played.
    enum class End {
        Playing,
        Paused,
        TimeUp,
        SessionsEnded,
        Freed,
        ComputerEnded,
        Away,
        NotStarted
    };
    static QString endText(End end);

    explicit PlayRecord(QString path = {}) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // The days kept, oldest first; read from the file at the first use.
    const QList<PlayDay>& days();
    // The last `count` days up to `today`, oldest first, days without a line as zeros.
    QList<PlayDay> lastDays(const QDate& today, int count);

    void addPlayed(const QDate& day, qint64 seconds, qint64 allowance, End end);
    void addGranted(const QDate& day, qint64 seconds, qint64 allowance);

    // Whether something is not yet written.
    bool dirty() const { return dirty_; }
    // Writes the record when something changed; false (with `error`) when that failed.
    bool write(QString* error = nullptr);

    static QByteArray encode(const QList<PlayDay>& days);
    static QList<PlayDay> decode(const QByteArray& bytes);

private:
    // The day's line, made when missing; null when the day is older than every day kept.
    PlayDay* dayOf(const QDate& day, qint64 allowance);
    void load();

    QString path_;
    bool loaded_ = false;
    bool dirty_ = false;
    QList<PlayDay> days_;
};

}  // namespace morvaline::engine
