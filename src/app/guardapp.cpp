#include "guardapp.h"

#include "system/singleinstance.h"
#include "system/terminationwatcher.h"
#include "ui/common/context.h"
#include "ui/common/texts.h"
#include "ui/mainwindow/form1.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

namespace morvaline {

int RunGuard(QApplication& app, sys::Platform platform, const QString& instanceName) {
    // Windows are hidden and shown all the time; the guard ends only when it decides to.
    app.setQuitOnLastWindowClosed(false);

    sys::SingleInstance instance(instanceName);
    if (!instance.acquire())
        return 0;

    GuardContext ctx(platform);
    ctx.programPath = QCoreApplication::applicationFilePath();
    ctx.endProgram = [](int status) { QCoreApplication::exit(status); };
    ctx.processEvents = [] { QCoreApplication::processEvents(); };

    if (!ctx.store.EnsureSettingsFile(platform.settingsFolder) || !ctx.store.LoadSettings()) {
        QTextStream(stderr) << "morvaline: " << ctx.store.error() << Qt::endl;
        QMessageBox box(QMessageBox::NoIcon,
                        QStringLiteral("Morvaline") + QString(11, QLatin1Char(' ')),
                        texts::kUnknownError, QMessageBox::Ok);
        box.exec();
        return 1;
    }

    ui::Form1 form1(ctx);
    form1.Form_Load();
    form1.show();

    // The desktop ending the session: keep the play time used so far.
    sys::TerminationWatcher watcher;
    QObject::connect(&watcher, &sys::TerminationWatcher::terminationRequested, &form1, [&form1] {
        form1.Terminate();
        QCoreApplication::exit(0);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form1,
                     [&form1] { form1.Terminate(); });

    return app.exec();
}

}  // namespace morvaline
