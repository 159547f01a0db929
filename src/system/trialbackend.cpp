#include "trialbackend.h"

#include "settingsfolder.h"

#include <QDateTime>

#include <cstdio>

namespace morvaline::sys {

TrialBackend::TrialBackend(Printer print) : print_(std::move(print)) {
    if (!print_) {
        print_ = [](const QString& line) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    }
}

Platform TrialBackend::platform() {
    return Platform{*this, *this, *this,
                    *this, *this, SettingsFolder(QStringLiteral("morvaline-trial"))};
}

void TrialBackend::say(const QString& line) {
    print_(QStringLiteral("morvaline-trial: ") + line);
}

qint64 TrialBackend::wallMs() const {
    return real_.wallMs() + offsetMs_;
}
qint64 TrialBackend::bootMs() const {
    return real_.bootMs();
}
qint64 TrialBackend::monotonicMs() const {
    return real_.monotonicMs();
}
QString TrialBackend::dateSeparator() const {
    return real_.dateSeparator();
}
QString TrialBackend::timeFormat() const {
    return real_.timeFormat();
}

bool TrialBackend::setWallMs(qint64 msSinceEpoch) {
    offsetMs_ = msSinceEpoch - real_.wallMs();
    say(QStringLiteral("set time ") + QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime)
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return true;
}

void TrialBackend::beep() {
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
