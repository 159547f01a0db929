#pragma once

#include "fakeclock.h"
#include "system/platform.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace morvaline::test {

// Power requests recorded in order ("shutdown", "restart", "forced"); refuses while
// `refusals` is above zero.
class FakePower : public sys::Power {
public:
    QStringList calls;
    int refusals = 0;

    bool requestShutdown() override { return answer(QStringLiteral("shutdown")); }
    bool requestRestart() override { return answer(QStringLiteral("restart")); }
    bool requestForcedShutdown() override { return answer(QStringLiteral("forced")); }

private:
    bool answer(const QString& what) {
        calls << what;
        if (refusals > 0) {
            --refusals;
            return false;
        }
        return true;
    }
};

// Notices as shown; a withdrawal empties `shown`.
class FakeNotifier : public sys::Notifier {
public:
    QList<sys::Notice> log;  // every notice asked for, in order
    std::optional<sys::Notice> shown;
    void show(const sys::Notice& notice) override {
        log << notice;
        shown = notice;
    }
    void withdraw() override { shown.reset(); }
};

class FakeAutoStart : public sys::AutoStart {
public:
    QStringList calls;
    bool write(bool on, const QString& program) override {
        calls << (on ? QStringLiteral("on ") + program : QStringLiteral("off"));
        return true;
    }
};

// The whole platform, faked, with its settings folder in a given place.
struct FakePlatform {
    FakeClock clock;
    FakeBeeper beeper;
    FakePower power;
    FakeAutoStart autoStart;
    // Emit clockSet() to tell of a clock change as the kernel would.
    sys::ClockChanges clockChanges;
    FakeNotifier notifier;

    sys::Platform platform(const QString& settingsFolder) {
        return sys::Platform{clock,     clock,        beeper,   power,
                             autoStart, clockChanges, notifier, settingsFolder};
    }
};

}  // namespace morvaline::test
