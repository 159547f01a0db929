/*
 * Implements a backend that only reports what it is asked to do. Each request goes through say()
 * to the printer with a "morvaline-trial: " prefix and returns success. Setting the time moves the
 * TrialClock's offset, not the machine's clock. platform() bundles the trial clock, this object in
 * its four roles, the real desktop notifier and a settings folder of its own.
 */
#include "trialbackend.h"

#include "settingsfolder.h"

#include <QDateTime>
#include <QStandardPaths>

#include <cstdio>

namespace morvaline::sys {

TrialBackend::TrialBackend(Printer print)
    : clock_(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
             QStringLiteral("/morvaline-trial-clock")),
      print_(std::move(print)) {
    // An empty printer is replaced so that say() can always call print_. The default flushes each
    // line to standard error at once.
    if (!print_) {
        print_ = [](const QString& line) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    }
}

Platform TrialBackend::platform() {
    return Platform{clock_, *this,  *this,     *this,
                    *this,  clock_, notifier_, SettingsFolder(QStringLiteral("morvaline-trial"))};
}

void TrialBackend::say(const QString& line) {
    print_(QStringLiteral("morvaline-trial: ") + line);
}

bool TrialBackend::setWallMs(qint64 msSinceEpoch) {
    // Only the trial clock's offset moves, and the request always reports success.
    clock_.setWallMs(msSinceEpoch);
    say(QStringLiteral("set time ") + QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime)
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return true;
}

void TrialBackend::play(Sound) {
    say(QStringLiteral("beep"));
}

bool TrialBackend::requestShutdown() {
    say(QStringLiteral("shutdown"));
    return true;
}

bool TrialBackend::requestRestart() {
    say(QStringLiteral("restart"));
    return true;
}

bool TrialBackend::requestForcedShutdown() {
    say(QStringLiteral("forced shutdown"));
    return true;
}

bool TrialBackend::write(bool on, const QString& program) {
    say(on ? QStringLiteral("autostart on ") + program : QStringLiteral("autostart off"));
    return true;
}

}  // namespace morvaline::sys
