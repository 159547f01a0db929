/*
 * Creates two star-echo password boxes that share the settings dialog's key filter. `password()`
 * checks them together and returns the text only when both boxes agree and `ValidPassword` accepts
 * it; otherwise it writes a message for the parent.
 */
#include "passwordpair.h"

#include "parenttexts.h"
#include "timerules/keyfilters.h"
#include "timerules/settingsedit.h"
#include "ui/common/filteredlineedit.h"

namespace morvaline::parent {

namespace {
ui::FilteredLineEdit* PasswordBox(QWidget* parent, const QString& name) {
    auto* box = new ui::FilteredLineEdit(FilterPasswordKey, parent);
    box->setObjectName(name);
    box->setStarEcho();
    return box;
}
}  // namespace

PasswordPair::PasswordPair(QWidget* parent, const QString& firstName, const QString& againName)
    : first_(PasswordBox(parent, firstName)), again_(PasswordBox(parent, againName)) {}

std::optional<QString> PasswordPair::password(QString* fault) const {
    // Mismatch is checked first, so two different entries report "differ" even if neither is
    // valid; `fault` is dereferenced on failure and must not be null.
    if (first_->text() != again_->text()) {
        *fault = texts::kPasswordsDiffer;
        return std::nullopt;
    }
    if (!ValidPassword(first_->text())) {
        *fault = texts::kPasswordEmpty;
        return std::nullopt;
    }
    return first_->text();
}

void PasswordPair::clear() {
    first_->clear();
    again_->clear();
}

}  // namespace morvaline::parent
