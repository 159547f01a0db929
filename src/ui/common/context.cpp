/*
 * Builds the guard context and ties the rules' time-request signals to the warnings, so that
 * asking, its answers and the coming end of the session reach the child as notices.
 */
#include "context.h"

namespace morvaline {

GuardContext::GuardContext(sys::Platform platformIn, const MakeRules& makeRules)
    : platform(platformIn), rules(makeRules(*this)) {
    wireAsking();
}

GuardContext::GuardContext(sys::Platform platformIn, std::unique_ptr<guard::GuardRules> rulesIn)
    : platform(platformIn), rules(std::move(rulesIn)) {
    wireAsking();
}

GuardContext::~GuardContext() = default;

void GuardContext::wireAsking() {
    // A context without rules gets no asking and no end warnings.
    if (!rules)
        return;
    warnings.offerAsking([this] { return rules->canAskForTime(); },
                         [this] { askForTime(kAskFromNotice); });
    // The rules object is the receiver context, so these connections end when the rules are
    // destroyed.
    QObject::connect(rules.get(), &guard::GuardRules::timeAnswered, rules.get(),
                     [this](bool yes, int minutes) { warnings.answered(yes, minutes); });
    warnings.speakOf([this] { return rules->endAction(); });
    QObject::connect(rules.get(), &guard::GuardRules::sessionEndsIn, rules.get(),
                     [this](EndAction action, qint64 ms) { warnings.sessionEnding(action, ms); });
}

void GuardContext::askForTime(int minutes) {
    // Checked here as well, because callers other than the notice action reach this method.
    if (rules && rules->canAskForTime())
        warnings.asked(rules->askForTime(minutes), minutes);
}

}  // namespace morvaline
