// morvaline: the guard on the real machine. It powers the computer off.
#include "guard/serviceguard.h"
#include "guardapp.h"
#include "logging.h"
#include "system/linuxbackend.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTextStream>

int main(int argc, char** argv) {
    using namespace morvaline;
    PreferXWayland();
    QApplication app(argc, argv);
    sys::LinuxBackend backend;
    const sys::Platform platform = backend.platform();

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!guard::ServiceInstalled(bus)) {
        qCWarning(lcApp) << "the guard service is not installed; this guard is not protected "
                            "(this account can end it and read its settings)";
        return RunGuard(app, platform, QStringLiteral("morvaline"));
    }
    auto rules = std::make_unique<guard::ServiceGuard>(bus, platform.clock, platform.beeper);
    if (!rules->load()) {
        // The service keeps its own deadline for this session; the window cannot help it.
        qCWarning(lcApp) << "the guard service does not answer";
        return 1;
    }
    // Nothing to guard: a user the parent did not put under the guard, or a freed session.
    if (!rules->guarded())
        return 0;
    return RunGuard(app, platform, QStringLiteral("morvaline"), std::move(rules));
}
