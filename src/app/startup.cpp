#include "startup.h"

#include "settings/settingstable.h"
#include "ui/common/context.h"
#include "ui/mainwindow/form1.h"
#include "ui/settingsdialog/form2.h"

#include <QTimer>

namespace morvaline {

GuardStartup::GuardStartup(GuardContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {}

GuardStartup::~GuardStartup() = default;

void GuardStartup::LoadMainWindow() {
    if (form1_) {
        // The window the dialog has just shown goes; a fresh one takes its place.
        form1_->hide();
        form1_.release()->deleteLater();
    }
    form1_ = std::make_unique<ui::Form1>(ctx_);
    if (ctx_.store.table[Password] == DefaultSlot(Password)) {
        ui::Form2* dialog = form1_->OpenSettings(nullptr);
        connect(dialog, &ui::Form2::confirmed, this,
                [this] { QTimer::singleShot(0, this, &GuardStartup::LoadMainWindow); });
        return;
    }
    form1_->Form_Load();
    form1_->show();
}

void GuardStartup::Terminate() {
    if (form1_)
        form1_->Terminate();
}

}  // namespace morvaline
