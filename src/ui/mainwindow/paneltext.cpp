#include "paneltext.h"

#include "ui/common/texts.h"

namespace morvaline::ui {

QString ComposePanelText(const AccessResult& access, const SettingsTable& table,
                         const QString& lineBreak) {
    using namespace texts;
    const QString figures = kIntervalLabel + table[AllowedFrom] + QStringLiteral(" до ") +
                            table[AllowedTo] + lineBreak + kDurationLabel + table[DailyDuration] +
                            lineBreak + kRemainingLabel + access.RemainingText + lineBreak +
                            lineBreak;
    const QString parents = lineBreak + lineBreak + kParentsHeading + lineBreak + kParentsText;
    if (access.Allowed)
        return kPlayAllowed + lineBreak + figures + kChildrensText + parents;
    return kHello + lineBreak + kPlayNotAllowed + lineBreak + figures + kSwitchOffPlease + parents;
}

QString StartHintText(bool allowed, const QString& lineBreak) {
    if (allowed)
        return texts::kChildrensText;
    return texts::kChildrensText + lineBreak + lineBreak + lineBreak + texts::kUselessNow;
}

QString PasswordHintText(const QString& lineBreak) {
    return texts::kParentsText + lineBreak + lineBreak + texts::kForgotPassword;
}

}  // namespace morvaline::ui
