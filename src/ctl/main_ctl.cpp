// morvalinectl: the parent's command for the guard service, run in the parent's own account.
// Each call is authorised by polkit; where an action needs a password, the session's polkit
// agent asks for it, or on a terminal polkit's textual agent.
#include "ctlcommands.h"
#include "parentclient.h"
#include "system/polkitagent.h"
#include "system/terminal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTextStream>

#include <memory>

using namespace morvaline;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);

    QStringList args = app.arguments().mid(1);
    // As systemctl: a password may be asked for unless told not to, by the session's own agent
    // or, on a terminal, by the textual one started here.
    bool askPassword = true;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--no-ask-password")) {
            askPassword = false;
        } else if (option == QLatin1String("--help")) {
            out << ctl::UsageText() << Qt::flush;
            return ctl::kDone;
        } else {
            err << "morvalinectl: unknown option: " << option << "\n"
                << ctl::UsageText() << Qt::flush;
            return ctl::kUsage;
        }
    }
    if (!args.isEmpty() &&
        (args.first() == QLatin1String("-h") || args.first() == QLatin1String("help"))) {
        out << ctl::UsageText() << Qt::flush;
        return ctl::kDone;
    }

    std::unique_ptr<sys::TextAgent> agent;
    if (askPassword && sys::OnTerminal()) {
        agent = std::make_unique<sys::TextAgent>();
        if (QString why; !agent->start(&why)) {
            err << "morvalinectl: no password can be asked on this terminal (" << why << ")"
                << Qt::endl;
            agent.reset();
        }
    }
    ctl::ParentClient client(QDBusConnection::systemBus(), askPassword);
    return ctl::RunCommand(args, client, in, out, err);
}
