// morvaline: the guard on the real machine. It powers the computer off.
#include "guardapp.h"
#include "system/linuxbackend.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    morvaline::sys::LinuxBackend backend;
    return morvaline::RunGuard(app, backend.platform(), QStringLiteral("morvaline"));
}
