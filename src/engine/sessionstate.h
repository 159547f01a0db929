#pragma once

#include "settings/dayrule.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <algorithm>

namespace morvaline::engine {

// A guarded session as its windows see it: told by the engine, shown by the windows.
struct SessionState {
    bool guarded = false;  // a session that is guarded; nothing else is then said
    bool free = false;     // a parent freed it with "Вход" (or by cancelling the settings)
    bool playing = false;
    bool settingsOpen = false;
    // The start deadline: whether it runs, the milliseconds left when told, and the counter.
    bool deadlineRuns = false;
    qint64 offMs = 0;
    int offSeconds = 0;
    // The play time left when told: whole seconds as the file has them, and to the millisecond.
    qint64 remaining = 0;
    qint64 remainingMs = 0;
    bool allowed = false;
    QString remainingText;
    // The settings a window shows (never the password).
    QString from;
    QString to;
    QString duration;
    // The day the account is for (its seconds left are `remaining`).
    QDate accountDay;
    bool clockLock = false;
    bool autoStart = false;
    // The family's week in force, so that a window shows today's rule and opens a new day as
    // the engine does.
    WeekRules week;
    // The child's request of more time: the minutes asked, while it waits for an answer; and the
    // parent's answers so far today (their count, the last one and its minutes), so that a
    // window tells the child of each once.
    int askedMinutes = 0;
    int answers = 0;
    bool answerYes = false;
    int answerMinutes = 0;
    // What happens at the end of play; whether this session is being locked or ended, and in
    // how long it is ended when told.
    EndAction endAction = EndAction::PowerOff;
    bool sessionEnding = false;
    qint64 endsInMs = 0;

    bool operator==(const SessionState&) const = default;

    // What of it does not change while time passes: the moving counts left out.
    SessionState steady() const {
        SessionState s = *this;
        s.offMs = s.remaining = s.remainingMs = s.endsInMs = 0;
        s.offSeconds = 0;
        s.allowed = false;
        s.remainingText.clear();
        return s;
    }
};

// How much of the start deadline is left `sinceTold` milliseconds after `state` was told: the
// one count of it, for the engine and for a window that follows it from afar.
inline qint64 DeadlineLeftMs(const SessionState& state, qint64 sinceTold) {
    if (!state.deadlineRuns)
        return state.offMs;
    return std::max<qint64>(0, state.offMs - std::max<qint64>(0, sinceTold));
}

}  // namespace morvaline::engine
