#include "guardapp.h"

#include "startup.h"
#include "system/singleinstance.h"
#include "system/terminationwatcher.h"
#include "ui/common/context.h"
#include "ui/common/guardstyle.h"
#include "wiring.h"

#include <QApplication>

namespace morvaline {

void PreferXWayland() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

int RunGuard(QApplication& app, sys::Platform platform, const QString& instanceName,
             std::unique_ptr<guard::GuardRules> rules) {
    // Windows are hidden and shown all the time; the guard ends only when it decides to.
    app.setQuitOnLastWindowClosed(false);
    ui::InstallGuardStyle();

    sys::SingleInstance instance(instanceName);
    if (!instance.acquire())
        return 0;

    const auto context = rules ? std::make_unique<GuardContext>(platform, std::move(rules))
                               : std::make_unique<GuardContext>(platform, RulesInThisProcess());
    GuardContext& ctx = *context;
    ctx.programPath = QCoreApplication::applicationFilePath();
    ctx.processEvents = [] { QCoreApplication::processEvents(); };

    // The program may end before the event loop runs (cancel on first use).
    bool ended = false;
    int status = 0;
    ctx.endProgram = [&](int code) {
        ended = true;
        status = code;
        QCoreApplication::exit(code);
    };

    GuardStartup startup(ctx);
    if (!startup.LoadSettings())
        return 1;
    // The desktop ending the session: keep the play time used so far.
    sys::TerminationWatcher watcher;
    QObject::connect(&watcher, &sys::TerminationWatcher::terminationRequested, &startup, [&] {
        startup.Terminate();
        ctx.endProgram(0);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &startup,
                     [&startup] { startup.Terminate(); });

    startup.LoadMainWindow();
    if (ended)
        return status;
    const int result = app.exec();
    return ended ? status : result;
}

}  // namespace morvaline
