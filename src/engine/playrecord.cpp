/*
 * Reads and writes one user's play record, a tab-separated text with one line per day, kept in
 * memory oldest first. The file is read at most once, at the first use, and decode() keeps only
 * well-formed lines: one per day, sorted, trimmed to the newest kDays. addPlayed() and
 * addGranted() go through dayOf(), which finds or inserts the day in sorted place and marks the
 * record dirty. write() replaces the whole file in one step only when something changed.
 */
#include "playrecord.h"

#include "settings/atomicfile.h"

#include <QFile>

#include <algorithm>

namespace morvaline::engine {

namespace {

// Written first by encode(); decode() skips it like any line starting with '#'.
const QByteArray kHeader = QByteArrayLiteral("# day\tplayed\tgranted\tallowance\tended\n");

}  // namespace

QString PlayRecord::endText(End end) {
    switch (end) {
        case End::Playing:
            return QStringLiteral("playing");
        case End::Paused:
            return QStringLiteral("paused");
        case End::TimeUp:
            return QStringLiteral("time-up");
        case End::SessionsEnded:
            return QStringLiteral("sessions-ended");
        case End::Freed:
            return QStringLiteral("freed");
        case End::ComputerEnded:
            return QStringLiteral("computer-ended");
        case End::Away:
            return QStringLiteral("away");
        case End::NotStarted:
            return QStringLiteral("not-started");
    }
    return QString();
}

// Each day gives five cells in the header's order: the ISO date, the three second counts and the
// end text.
QByteArray PlayRecord::encode(const QList<PlayDay>& days) {
    QByteArray bytes = kHeader;
    for (const PlayDay& d : days) {
        bytes += d.day.toString(Qt::ISODate).toLatin1() + '\t' + QByteArray::number(d.played) +
                 '\t' + QByteArray::number(d.granted) + '\t' + QByteArray::number(d.allowance) +
                 '\t' + d.ended.toLatin1() + '\n';
    }
    return bytes;
}

// Among several lines for the same day, the first one read wins. The result is sorted oldest first
// and cut to kDays; for example, 60 good distinct days leave the 56 newest.
QList<PlayDay> PlayRecord::decode(const QByteArray& bytes) {
    QList<PlayDay> days;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() != 5)
            continue;
        PlayDay d;
        d.day = QDate::fromString(QString::fromLatin1(cells[0]), Qt::ISODate);
        bool ok[3] = {};
        d.played = cells[1].toLongLong(&ok[0]);
        d.granted = cells[2].toLongLong(&ok[1]);
        d.allowance = cells[3].toLongLong(&ok[2]);
        d.ended = QString::fromLatin1(cells[4]);
        // A line that is not the record's own is left out, never taken as zeros of a day.
        if (!d.day.isValid() || !ok[0] || !ok[1] || !ok[2] || d.played < 0 || d.granted < 0 ||
            d.allowance < 0)
            continue;
        auto same = std::find_if(days.begin(), days.end(),
                                 [&d](const PlayDay& other) { return other.day == d.day; });
        if (same == days.end())
            days.append(d);
    }
    std::sort(days.begin(), days.end(),
              [](const PlayDay& a, const PlayDay& b) { return a.day < b.day; });
    // The list is sorted oldest first, so removing from the front keeps the newest days.
    while (days.size() > kDays)
        days.removeFirst();
    return days;
}

// loaded_ is set before the open, so a missing or unreadable file is not tried again and the days
// stay empty. At most kFileLimit bytes are decoded.
void PlayRecord::load() {
    if (loaded_)
        return;
    loaded_ = true;
    QFile file(path_);
    if (path_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    days_ = decode(file.read(kFileLimit));
}

const QList<PlayDay>& PlayRecord::days() {
    load();
    return days_;
}

// count is clamped to 1..kDays. For example, 7 gives the six days before today and today itself. A
// day without a line gets zero counts and an empty end text.
QList<PlayDay> PlayRecord::lastDays(const QDate& today, int count) {
    load();
    count = std::clamp(count, 1, kDays);
    QList<PlayDay> out;
    for (int i = count - 1; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        auto it = std::find_if(days_.cbegin(), days_.cend(),
                               [&day](const PlayDay& d) { return d.day == day; });
        out.append(it == days_.cend() ? PlayDay{day, 0, 0, 0, QString()} : *it);
    }
    return out;
}

// lower_bound needs days_ sorted by date, which decode() and the sorted insert below keep. Any
// call that returns a day marks the record dirty, even when only the allowance is set again.
PlayDay* PlayRecord::dayOf(const QDate& day, qint64 allowance) {
    load();
    auto it = std::lower_bound(days_.begin(), days_.end(), day,
                               [](const PlayDay& d, const QDate& date) { return d.day < date; });
    // A clock set far back never makes it grow: a day older than all eight weeks kept is not.
    if (it == days_.begin() && days_.size() >= kDays && (it == days_.end() || it->day != day))
        return nullptr;
    dirty_ = true;
    if (it == days_.end() || it->day != day)
        it = days_.insert(it, PlayDay{day, 0, 0, allowance, QString()});
    it->allowance = allowance;
    const QDate kept = it->day;
    // Nor a clock set far ahead: the oldest days go.
    while (days_.size() > kDays)
        days_.removeFirst();
    // The day is found again by its date, because removing from the front moves the elements under
    // the iterator.
    return &*std::find_if(days_.begin(), days_.end(),
                          [&kept](const PlayDay& d) { return d.day == kept; });
}

// An invalid date changes nothing. Negative seconds add zero, but the end text is still set to
// this period's end.
void PlayRecord::addPlayed(const QDate& day, qint64 seconds, qint64 allowance, End end) {
    if (!day.isValid())
        return;
    if (PlayDay* d = dayOf(day, allowance)) {
        d->played += std::max<qint64>(0, seconds);
        d->ended = endText(end);
    }
}

// Negative seconds add zero, and the allowance is set to the one given.
void PlayRecord::addGranted(const QDate& day, qint64 seconds, qint64 allowance) {
    if (!day.isValid())
        return;
    if (PlayDay* d = dayOf(day, allowance))
        d->granted += std::max<qint64>(0, seconds);
}

// Nothing is written when the record is clean or has no path. On a failure dirty_ stays set, so a
// later write tries again.
bool PlayRecord::write(QString* error) {
    if (!dirty_ || path_.isEmpty())
        return true;
    QString why;
    if (!WriteFileAtomically(path_, encode(days_), &why)) {
        if (error)
            *error = why;
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace morvaline::engine
