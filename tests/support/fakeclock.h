#pragma once

#include "timerules/clock.h"

#include <QList>

namespace morvaline::test {

// A clock that moves only when told to; setting it can be refused.
class FakeClock : public sys::Clock, public sys::ClockSetter {
public:
    qint64 wall = 0;
    qint64 boot = 1'000'000;
    qint64 mono = 1'000'000;
    QString separator = QStringLiteral(".");
    QString format = QStringLiteral("HH:mm:ss");
    bool refuseSet = false;
    QList<qint64> setCalls;

    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 12, 12), QTime(16, 0)))
        : wall(start.toMSecsSinceEpoch()) {}

    qint64 wallMs() const override { return wall; }
    qint64 bootMs() const override { return boot; }
    qint64 monotonicMs() const override { return mono; }
    QString dateSeparator() const override { return separator; }
    QString timeFormat() const override { return format; }

    bool setWallMs(qint64 ms) override {
        setCalls.append(ms);
        if (refuseSet)
            return false;
        wall = ms;
        return true;
    }

    // Time passing normally.
    void advance(qint64 ms) {
        wall += ms;
        boot += ms;
        mono += ms;
    }
    // The machine asleep: the wall clock and the boot clock move, the monotonic one stands.
    void suspend(qint64 ms) {
        wall += ms;
        boot += ms;
    }
    // Somebody setting the wall clock.
    void jump(qint64 ms) { wall += ms; }
    void setLocal(const QDateTime& local) { wall = local.toMSecsSinceEpoch(); }
};

class FakeBeeper : public sys::Beeper {
public:
    int beeps = 0;
    QList<sys::Sound> sounds;
    void play(sys::Sound sound) override {
        ++beeps;
        sounds << sound;
    }
};

}  // namespace morvaline::test
