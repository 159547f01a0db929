// morvalined: the guard's rules as a root system service, for the guarded users.
//   morvalined [--state-dir DIR] [--trial-clock FILE]  the service, on the system bus
//   morvalined --guard USER [--state-dir DIR] [--config-home DIR]
//   morvalined --unguard USER [--state-dir DIR]
#include "busreading.h"
#include "guardcommands.h"
#include "guardservice.h"
#include "logging.h"
#include "system/clockwatch.h"
#include "system/linuxclock.h"
#include "system/linuxclocksetter.h"
#include "system/logind.h"
#include "system/loginrecord.h"
#include "system/terminationwatcher.h"
#include "system/trialclock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTextStream>

#include <sys/stat.h>

using namespace morvaline;

int main(int argc, char** argv) {
    // Everything the service writes is root's alone.
    umask(077);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Morvaline guard service"));
    parser.addHelpOption();
    const QCommandLineOption stateDir(QStringLiteral("state-dir"),
                                      QStringLiteral("Where guarded users' settings live."),
                                      QStringLiteral("DIR"), QStringLiteral("/var/lib/morvaline"));
    const QCommandLineOption guard(QStringLiteral("guard"),
                                   QStringLiteral("Guard USER's sessions; asks for the password."),
                                   QStringLiteral("USER"));
    const QCommandLineOption unguard(QStringLiteral("unguard"),
                                     QStringLiteral("Stop guarding USER's sessions."),
                                     QStringLiteral("USER"));
    const QCommandLineOption configHome(
        QStringLiteral("config-home"),
        QStringLiteral("With --guard: USER's settings folder (default ~USER/.config)."),
        QStringLiteral("DIR"));
    const QCommandLineOption trialClock(
        QStringLiteral("trial-clock"),
        QStringLiteral("For tests: a clock of its own (the real one plus the offset in FILE); the "
                       "machine's clock is never set."),
        QStringLiteral("FILE"));
    parser.addOptions({stateDir, guard, unguard, configHome, trialClock});
    parser.process(app);

    const service::GuardPaths paths{parser.value(stateDir), parser.value(configHome)};
    if (parser.isSet(guard))
        return service::GuardUser(parser.value(guard), paths, in, out, err);
    if (parser.isSet(unguard))
        return service::UnguardUser(parser.value(unguard), paths, out, err);

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCCritical(service::lcService).noquote() << "no system bus:" << bus.lastError().message();
        return 1;
    }
    service::KeepReading(bus);
    // Logind, timedated and the bus itself are asked on a connection of the service's own, which
    // the bus policy keeps every other sender out of: their answers never wait behind a flood of
    // calls to the service's name while its thread waits for them (it then took in, at the
    // reading thread's pace, more than a gigabyte of the flood).
    QDBusConnection systemBus =
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("system-side"));
    service::KeepReading(systemBus);
    if (const auto side = systemBus.interface()->registerService(
            QLatin1String(protocol::kSystemSideName), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        !side.isValid() || side.value() != QDBusConnectionInterface::ServiceRegistered) {
        qCCritical(service::lcService).noquote()
            << "cannot own" << protocol::kSystemSideName << ":" << side.error().message();
        return 1;
    }
    sys::LinuxClock linuxClock;
    sys::LinuxClockSetter linuxSetter(systemBus, &sys::SetRealtimeClock);
    std::unique_ptr<sys::ClockWatch> clockWatch;
    std::unique_ptr<sys::TrialClock> ownClock;
    if (parser.isSet(trialClock))
        ownClock = std::make_unique<sys::TrialClock>(parser.value(trialClock));
    else
        clockWatch = std::make_unique<sys::ClockWatch>();
    const sys::Clock& clock = ownClock ? static_cast<const sys::Clock&>(*ownClock) : linuxClock;
    sys::ClockSetter& setter = ownClock ? static_cast<sys::ClockSetter&>(*ownClock) : linuxSetter;
    sys::ClockChanges& changes =
        ownClock ? static_cast<sys::ClockChanges&>(*ownClock) : *clockWatch;
    sys::Logind power(systemBus);
    // The deadline watch's own connection: its power-off does not queue behind the calls
    // that keep the service's thread busy.
    sys::Logind watchPower(
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("watch")));
    service::GuardService guardService(
        bus, systemBus, paths.stateDir, clock, setter, changes, power,
        [&watchPower] { return watchPower.requestForcedShutdown(); });
    // Where systemd runs, sessions come from logind's record, which no bus traffic can hide.
    sys::LoginRecord loginRecord;
    guardService.useLoginRecord(&loginRecord);
    if (!bus.registerObject(QLatin1String(service::kObjectPath), &guardService,
                            QDBusConnection::ExportAdaptors)) {
        qCCritical(service::lcService) << "cannot register the guard object";
        return 1;
    }
    if (!bus.registerObject(QLatin1String(protocol::kParentPath), &guardService.parentFace(),
                            QDBusConnection::ExportAdaptors)) {
        qCCritical(service::lcService) << "cannot register the parent's object";
        return 1;
    }
    const auto owned = bus.interface()->registerService(
        QLatin1String(service::kServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        qCCritical(service::lcService).noquote()
            << "cannot own" << service::kServiceName << ":" << owned.error().message();
        return 1;
    }
    // SIGTERM (systemd stopping it): a clean end, with the play time saved.
    sys::TerminationWatcher termination;
    QObject::connect(&termination, &sys::TerminationWatcher::terminationRequested, &app, [&] {
        guardService.saveRunningPeriods();
        QCoreApplication::quit();
    });
    guardService.start();
    out << "morvalined: ready" << Qt::endl;
    return app.exec();
}
