/*
 * Builds the main window's lasting panel text and the hints over the start button and password box
 * from fixed texts joined with the caller's line break. ComposePanelText shows the settings'
 * interval and duration, or, when the access result comes from the week schedule, today's
 * intervals and duration from it; the wording around them follows access.Allowed.
 */
#include "paneltext.h"

#include "timerules/clocktext.h"
#include "ui/common/texts.h"

namespace morvaline::ui {

QString ComposePanelText(const AccessResult& access, const guard::ShownSettings& settings,
                         const QString& lineBreak) {
    using namespace texts;
    const QString until = QStringLiteral(" до ");
    QString interval = settings.from + until + settings.to;
    QString duration = settings.duration;
    if (access.FromWeek) {
        // The week's day in the same words, each of its intervals after the label's "c ".
        QStringList intervals;
        for (const PlayInterval& each : access.Today.intervals)
            intervals << ClockText(each.from) + until + ClockText(each.to);
        // A day with no intervals still shows one, from ClockText(0) to ClockText(0), rather than
        // an empty figure.
        if (intervals.isEmpty())
            intervals << ClockText(0) + until + ClockText(0);
        // Intervals after the first are each preceded by a comma, a blank and the label's last two
        // characters.
        interval = intervals.join(QStringLiteral(", ") + kIntervalLabel.right(2));
        duration = ClockText(access.Today.durationSeconds);
    }
    const QString figures = kIntervalLabel + interval + lineBreak + kDurationLabel + duration +
                            lineBreak + kRemainingLabel + access.RemainingText + lineBreak +
                            lineBreak;
    // figures ends in two line breaks and parents starts with two more, so the children's or
    // switch-off text sits between blank lines.
    const QString parents = lineBreak + lineBreak + kParentsHeading + lineBreak + kParentsText;
    if (access.Allowed)
        return kPlayAllowed + lineBreak + figures + kChildrensText + parents;
    return kHello + lineBreak + kPlayNotAllowed + lineBreak + figures + kSwitchOffPlease + parents;
}

QString StartHintText(bool allowed, const QString& lineBreak) {
    if (allowed)
        return texts::kChildrensText;
    // Three line breaks set the warning two blank lines below the children's text.
    return texts::kChildrensText + lineBreak + lineBreak + lineBreak + texts::kUselessNow;
}

QString PasswordHintText(const QString& lineBreak) {
    return texts::kParentsText + lineBreak + lineBreak + texts::kForgotPassword;
}

}  // namespace morvaline::ui
