/*
 * Starts the guard. LoadSettings asks the rules to load; on failure it logs their error, shows the
 * Unknown Error box or the test hook, and ends with status 1. LoadMainWindow builds Form1. At
 * first use it opens the settings dialog instead, and loads itself again after the dialog's OK or
 * close. Terminate is passed on to whichever window is current.
 */
#include "startup.h"

#include "logging.h"
#include "ui/common/context.h"
#include "ui/common/texts.h"
#include "ui/mainwindow/form1.h"
#include "ui/settingsdialog/form2.h"

#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

namespace morvaline {

GuardStartup::GuardStartup(GuardContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {}

GuardStartup::~GuardStartup() = default;

bool GuardStartup::LoadSettings() {
    if (ctx_.rules->load())
        return true;
    qCWarning(lcApp).noquote() << ctx_.rules->error();
    if (showUnknownError) {
        showUnknownError();
    } else {
        QMessageBox box(QMessageBox::NoIcon,
                        QStringLiteral("Morvaline") + QString(11, QLatin1Char(' ')),
                        texts::kUnknownError, QMessageBox::Ok);
        box.exec();
    }
    ctx_.endProgram(1);
    return false;
}

void GuardStartup::LoadMainWindow() {
    if (form1_) {
        // The window the dialog has just shown goes; a fresh one takes its place, started
        // from the settings as the dialog left them in the file.
        form1_->hide();
        // release stops the unique_ptr from deleting the window at once. deleteLater frees it once
        // control is back in the event loop.
        form1_.release()->deleteLater();
        if (!LoadSettings())
            return;
    }
    form1_ = std::make_unique<ui::Form1>(ctx_);
    if (ctx_.rules->firstUse()) {
        ui::Form2* dialog = form1_->OpenSettings(nullptr);
        // The zero-delay timer makes the reload run after the dialog's signal has returned, not
        // inside the dialog's own emission.
        const auto again = [this] { QTimer::singleShot(0, this, &GuardStartup::LoadMainWindow); };
        connect(dialog, &ui::Form2::confirmed, this, again);
        connect(dialog, &ui::Form2::closedWithoutOk, this, again);
        return;
    }
    form1_->Form_Load();
    form1_->show();
    form1_->PickUpPlay();
}

void GuardStartup::Terminate() {
    if (form1_)
        form1_->Terminate();
}

}  // namespace morvaline
