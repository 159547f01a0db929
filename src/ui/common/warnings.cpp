#include "warnings.h"

#include "texts.h"
#include "timerules/clock.h"

#include <array>

namespace morvaline::ui {

namespace {

constexpr char kAskAction[] = "ask";

struct Moment {
    qint64 seconds;
    const QString& summary;
    const QString& body;
    bool critical;
};

const std::array<Moment, 3> kPlayMoments = {{
    {10, texts::kTenSecondsLeft, texts::kTenSecondsLeftBody, true},
    {60, texts::kOneMinuteLeft, texts::kOneMinuteLeftBody, true},
    {180, texts::kThreeMinutesLeft, texts::kThreeMinutesLeftBody, false},
}};
const Moment kDeadlineMoment{60, texts::kDeadlineNear, texts::kDeadlineNearBody, true};

// The most urgent moment passed between two ticks, if any.
const Moment* Passed(qint64 before, qint64 now, const Moment* first, const Moment* last) {
    if (before < 0)
        return nullptr;
    for (const Moment* m = first; m != last; ++m) {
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
    notifier_.actionInvoked = [this](const QString& action) {
        if (action == QLatin1String(kAskAction) && ask_)
            ask_();
    };
}

Warnings::~Warnings() {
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

void Warnings::playLeft(qint64 seconds) {
    if (const Moment* m = Passed(lastPlay_, seconds, kPlayMoments.begin(), kPlayMoments.end())) {
        sys::Notice notice = NoticeOf(*m);
        if (canAsk_ && canAsk_()) {
            notice.actions = {{QLatin1String(kAskAction), texts::kAskForTime}};
        }
        notifier_.show(notice);
        shown_ = true;
    }
    lastPlay_ = seconds;
}

void Warnings::deadlineLeft(qint64 seconds) {
    if (Passed(lastDeadline_, seconds, &kDeadlineMoment, &kDeadlineMoment + 1)) {
        notifier_.show(NoticeOf(kDeadlineMoment));
        shown_ = true;
    }
    lastDeadline_ = seconds;
}

void Warnings::clear() {
    lastPlay_ = -1;
    lastDeadline_ = -1;
    if (shown_)
        notifier_.withdraw();
    shown_ = false;
}

}  // namespace morvaline::ui
