#include "warnings.h"

#include "texts.h"
#include "timerules/clock.h"

#include <array>

namespace morvaline::ui {

namespace {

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

sys::Notice NoticeOf(const Moment& m) {
    return sys::Notice{m.summary, m.body, m.critical,
                       m.critical ? QString::fromLatin1(sys::SoundEventId(sys::Sound::LastSeconds))
                                  : QStringLiteral("dialog-warning")};
}

}  // namespace

void Warnings::playLeft(qint64 seconds) {
    if (const Moment* m = Passed(lastPlay_, seconds, kPlayMoments.begin(), kPlayMoments.end())) {
        notifier_.show(NoticeOf(*m));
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
