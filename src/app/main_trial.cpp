// morvaline-trial: the guard on a backend that never touches the machine.
#include "guardapp.h"
#include "system/trialbackend.h"

#include <QApplication>

int main(int argc, char** argv) {
    morvaline::PreferXWayland();
    QApplication app(argc, argv);
    morvaline::sys::TrialBackend backend;
    return morvaline::RunGuard(app, backend.platform(), QStringLiteral("morvaline-trial"));
}
