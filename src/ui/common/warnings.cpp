/*
 * Turns countdown ticks into desktop notices through a sys::Notifier, and tells the child what
 * came of asking the parents for more time. Each tick's value is compared with the previous one
 * kept in lastPlay_ or lastDeadline_, and a notice shows only when a moment's threshold lies
 * between them; clear() resets both so counting starts afresh. The words come from the Voice of
 * the end action given by the speakOf callback, asked for on every tick. A play notice carries the
 * ask action only after offerAsking has supplied a check that says yes.
 */
#include "warnings.h"

#include "texts.h"
#include "timerules/clock.h"

#include <array>

namespace morvaline::ui {

namespace {

// The action id put on play notices and matched in the notifier callback; both places must use
// this same string.
constexpr char kAskAction[] = "ask";

// Moment keeps references to its texts, not copies, so every object it names must outlive it.
struct Moment {
    qint64 seconds;
    const QString& summary;
    const QString& body;
    bool critical;
};

// The moments in the words of one end of play.
struct Voice {
    // Ordered from most to least urgent (10, 60, 180 seconds): Passed returns the first match, so
    // this order decides which notice shows when one tick skips several moments.
    std::array<Moment, 3> play;
    Moment deadline;
};

const Voice kPowerOffVoice{{{
                               {10, texts::kTenSecondsLeft, texts::kTenSecondsLeftBody, true},
                               {60, texts::kOneMinuteLeft, texts::kOneMinuteLeftBody, true},
                               {180, texts::kThreeMinutesLeft, texts::kThreeMinutesLeftBody, false},
                           }},
                           {60, texts::kDeadlineNear, texts::kDeadlineNearBody, true}};
const Voice kLogoutVoice{
    {{
        {10, texts::kTenSecondsLeft, texts::kTenSecondsLeftLogoutBody, true},
        {60, texts::kOneMinuteLeft, texts::kOneMinuteLeftLogoutBody, true},
        {180, texts::kThreeMinutesLeft, texts::kThreeMinutesLeftLogoutBody, false},
    }},
    {60, texts::kDeadlineNearLogout, texts::kDeadlineNearLogoutBody, true}};
const Voice kLockVoice{{{
                           {10, texts::kTenSecondsLeft, texts::kTenSecondsLeftLockBody, true},
                           {60, texts::kOneMinuteLeft, texts::kOneMinuteLeftLockBody, true},
                           {180, texts::kThreeMinutesLeft, texts::kThreeMinutesLeftLockBody, false},
                       }},
                       {60, texts::kDeadlineNearLock, texts::kDeadlineNearLockBody, true}};

// Lock and Logout have their own words; PowerOff, and any value not listed, falls through to the
// power-off voice.
const Voice& VoiceOf(EndAction action) {
    switch (action) {
        case EndAction::Logout:
            return kLogoutVoice;
        case EndAction::Lock:
            return kLockVoice;
        case EndAction::PowerOff:
            break;
    }
    return kPowerOffVoice;
}

// "1 минуту", "3 минуты", "5 минут", "21 минуту".
QString MinutesText(qint64 minutes) {
    // Picks one of the three kMinuteForms by the last two digits: 21 has ones 1 and tens 21, so
    // form 0; 11 has tens 11, so form 2; 23 gives form 1; 13 has ones 3 but tens 13, so form 2.
    const qint64 tens = minutes % 100;
    const qint64 ones = minutes % 10;
    const int form = ones == 1 && tens != 11                              ? 0
                     : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? 1
                                                                          : 2;
    return QStringLiteral("%1 %2").arg(minutes).arg(texts::kMinuteForms[form]);
}

// The most urgent moment passed between two ticks, if any.
const Moment* Passed(qint64 before, qint64 now, const Moment* first, const Moment* last) {
    // No previous tick in this period: the first tick only records its value, so a period that
    // begins already below a threshold shows nothing for it.
    if (before < 0)
        return nullptr;
    for (const Moment* m = first; m != last; ++m) {
        // Strictly above before and at or below now: with before 200 and now 5 the 10-second
        // moment matches first, so the skipped 60 and 180 are not shown.
        if (before > m->seconds && now <= m->seconds)
            return m;
    }
    return nullptr;
}

sys::Notice Plain(const QString& summary, const QString& body, bool critical,
                  const QString& sound) {
    sys::Notice notice;
    notice.summary = summary;
    notice.body = body;
    notice.critical = critical;
    notice.sound = sound;
    return notice;
}

sys::Notice NoticeOf(const Moment& m) {
    return Plain(m.summary, m.body, m.critical,
                 m.critical ? QString::fromLatin1(sys::SoundEventId(sys::Sound::LastSeconds))
                            : QStringLiteral("dialog-warning"));
}

}  // namespace

Warnings::Warnings(sys::Notifier& notifier) : notifier_(notifier) {
    // The notifier holds one callback; setting it here replaces any set earlier.
    notifier_.actionInvoked = [this](const QString& action) {
        if (action == QLatin1String(kAskAction) && ask_)
            ask_();
    };
}

Warnings::~Warnings() {
    // Cleared so the notifier cannot call back into this destroyed object.
    notifier_.actionInvoked = nullptr;
}

void Warnings::offerAsking(std::function<bool()> can, std::function<void()> ask) {
    canAsk_ = std::move(can);
    ask_ = std::move(ask);
}

void Warnings::asked(guard::GuardRules::Ask outcome, int minutes) {
    using Ask = guard::GuardRules::Ask;
    if (outcome == Ask::Sent) {
        notifier_.show(Plain(texts::kAsked, texts::kAskedBody.arg(minutes), false,
                             QStringLiteral("message-new-instant")));
        return;
    }
    // Any outcome other than Waiting, TooMany or CoolingDown, Sent being handled above, gets the
    // generic failure text.
    const QString& why = outcome == Ask::Waiting       ? texts::kAskWaitingBody
                         : outcome == Ask::TooMany     ? texts::kAskTooManyBody
                         : outcome == Ask::CoolingDown ? texts::kAskCoolingBody
                                                       : texts::kAskFailedBody;
    notifier_.show(Plain(texts::kAskRefused, why, false, QStringLiteral("dialog-warning")));
}

void Warnings::answered(bool yes, int minutes) {
    if (yes)
        notifier_.show(Plain(texts::kAnsweredYes, texts::kAnsweredYesBody.arg(minutes), false,
                             QStringLiteral("complete")));
    else
        notifier_.show(Plain(texts::kAnsweredNo, texts::kAnsweredNoBody, false,
                             QStringLiteral("dialog-warning")));
}

void Warnings::speakOf(std::function<EndAction()> endAction) {
    endAction_ = std::move(endAction);
}

void Warnings::sessionEnding(EndAction action, qint64 endsInMs) {
    if (action != EndAction::Lock)
        return;  // the session ends at once: nothing to read
    // Rounded up to whole minutes, at least one: 61000 ms gives (61000 + 59999) / 60000 = 2; 0 ms
    // gives 0, raised to 1.
    const qint64 minutes = std::max<qint64>(1, (endsInMs + 59'999) / 60'000);
    notifier_.show(Plain(texts::kLockedTimeUp, texts::kLockedTimeUpBody.arg(MinutesText(minutes)),
                         true, QStringLiteral("dialog-warning")));
}

void Warnings::playLeft(qint64 seconds) {
    // The end action is asked for on every tick, so a change shows in the next notice; without
    // speakOf the power-off words are used.
    const auto& moments = VoiceOf(endAction_ ? endAction_() : EndAction::PowerOff).play;
    if (const Moment* m = Passed(lastPlay_, seconds, moments.begin(), moments.end())) {
        sys::Notice notice = NoticeOf(*m);
        // The ask action is offered only when canAsk_ says yes at the moment the notice is built.
        if (canAsk_ && canAsk_()) {
            notice.actions = {{QLatin1String(kAskAction), texts::kAskForTime}};
        }
        notifier_.show(notice);
        shown_ = true;
    }
    // Updated on every tick, shown or not, so each moment fires once as the count crosses it.
    lastPlay_ = seconds;
}

void Warnings::deadlineLeft(qint64 seconds) {
    const Moment& moment = VoiceOf(endAction_ ? endAction_() : EndAction::PowerOff).deadline;
    // A one-element range: the deadline has just its 60-second moment.
    if (Passed(lastDeadline_, seconds, &moment, &moment + 1)) {
        notifier_.show(NoticeOf(moment));
        shown_ = true;
    }
    lastDeadline_ = seconds;
}

void Warnings::clear() {
    lastPlay_ = -1;
    lastDeadline_ = -1;
    // Withdrawn only when this object has shown a notice since the last clear.
    if (shown_)
        notifier_.withdraw();
    shown_ = false;
}

}  // namespace morvaline::ui
