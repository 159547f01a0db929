// morvaline-parent: the parent's window for the guard service, run in the parent's own account.
// Every change goes through the service's parent's face, authorised by polkit; the session's
// polkit agent asks for the administrator's password where an action needs it.
#include "parentlink.h"
#include "parentwindow.h"
#include "requestwatcher.h"
#include "system/computerusers.h"
#include "system/desktopnotifier.h"
#include "system/polkitagent.h"
#include "system/singleinstance.h"
#include "system/xdgautostart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTextStream>

#include <unistd.h>

using namespace morvaline;

namespace {

const char kUsage[] =
    "usage: morvaline-parent [--tab today|week|record|guard]\n"
    "       morvaline-parent --watch\n"
    "The parent's window of the Morvaline guard service; --watch tells of the children's\n"
    "requests for more time in desktop notifications. See morvaline-parent(1).\n";

// The watcher in the parent's session until it logs out, or until the parent switches it off
// in the window (its autostart entry removed). No window: it needs no display.
int Watch(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sys::SingleInstance one(QStringLiteral("morvaline-parent-watch"));
    if (!one.acquire())
        return 0;  // one watcher is enough
    parent::ParentLink link(QDBusConnection::systemBus());
    if (!link.connected()) {
        QTextStream(stderr) << "morvaline-parent: no system bus\n";
        return 1;
    }
    sys::DesktopNotifier notifier(QStringLiteral("morvaline-parent"));
    parent::RequestWatcher watcher(link, notifier);
    QFileSystemWatcher entry;
    if (sys::WatchAutoStartOn()) {
        const QString folder = QFileInfo(sys::WatchAutoStartPath()).absolutePath();
        entry.addPath(folder);
        QObject::connect(&entry, &QFileSystemWatcher::directoryChanged, &app, [&app] {
            if (!sys::WatchAutoStartOn())
                app.quit();
        });
    }
    return app.exec();
}

int Window(int argc, char** argv, int tab) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("morvaline-parent"));
    app.setDesktopFileName(QStringLiteral("morvaline-parent"));
    parent::ParentLink link(QDBusConnection::systemBus());
    parent::ParentSession session;
    session.computerUsers = sys::ComputerUsers();
    session.noAgent = sys::PolkitAgentPresence(QDBusConnection::systemBus(),
                                               qEnvironmentVariable("XDG_SESSION_ID")) ==
                      sys::AgentPresence::Absent;
    session.watching = sys::WatchAutoStartOn();
    session.setWatching = [](bool on) {
        const QString self = QCoreApplication::applicationFilePath();
        if (!sys::WriteWatchAutoStart(on, self))
            return false;
        if (on)
            QProcess::startDetached(self, {QStringLiteral("--watch")});
        return true;
    };
    parent::ParentWindow window(link, session);
    window.show();
    window.openAt(tab);
    window.refresh(true);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // The options first: what they say needs no display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args == QStringList{QStringLiteral("--help")}) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (geteuid() == 0) {
        QTextStream(stderr) << "morvaline-parent: run it in the parent's own account, not as "
                               "root (polkit asks for the administrator's password)\n";
        return 1;
    }
    if (args == QStringList{QStringLiteral("--watch")})
        return Watch(argc, argv);
    int tab = 0;
    if (args.size() == 2 && args.first() == QLatin1String("--tab"))
        tab = int(QStringList{QStringLiteral("today"), QStringLiteral("week"),
                              QStringLiteral("record"), QStringLiteral("guard")}
                      .indexOf(args.at(1)));
    else if (!args.isEmpty())
        tab = -1;
    if (tab < 0) {
        QTextStream(stderr) << kUsage;
        return 2;
    }
    return Window(argc, argv, tab);
}
