// Costs of the guard's hot paths on the real clocks and a real disk.
#include "settings/settingsstore.h"
#include "system/linuxclock.h"
#include "timerules/checkaccess.h"
#include "timerules/clockguard.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace morvaline;

namespace {

class NoSetter : public sys::ClockSetter {
public:
    bool setWallMs(qint64) override { return false; }
};

class NoBeep : public sys::Beeper {
public:
    void play(sys::Sound) override {}
};

template <typename F>
double NanosPerCall(int calls, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sys::LinuxClock clock;
    NoSetter setter;
    NoBeep beeper;
    ClockGuard guard(clock, setter, beeper, [](const QString&) {});
    const bool on = true;
    guard.ClockGuardTick(false, on);
    // Best of five rounds: other work on the machine only ever adds time.
    double tick = 1e18, access = 1e18, save = 1e18;
    QTemporaryDir dir(QStringLiteral("bench-settings-XXXXXX"));  // on the build's disk
    SettingsStore store;
    store.EnsureSettingsFile(dir.path());
    store.LoadSettings();
    LookAtDay(store, {}, clock);  // the day is counted once; later calls only read
    for (int round = 0; round < 5; ++round) {
        tick = std::min(tick, NanosPerCall(1'000'000, [&] { guard.ClockGuardTick(false, on); }));
        access = std::min(access, NanosPerCall(100'000, [&] { LookAtDay(store, {}, clock); }));
        save = std::min(save, NanosPerCall(50, [&] { store.SaveSettings(); }));
    }
    std::printf("clock_guard_tick_ns %.1f\ncheck_access_ns %.1f\nsave_settings_us %.1f\n", tick,
                access, save / 1000.0);
    return 0;
}
