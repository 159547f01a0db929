#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace morvaline::test {

// A D-Bus daemon of the test's own: nothing here ever reaches the machine's system bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool started() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A new connection to this bus under a name of its own.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// Records the calls it gets; refuses the first `refusals` of them.
class Recorder {
public:
    QStringList calls() const;
    void record(const QString& call);
    bool refuseNext();
    void setRefusals(int refusals);

private:
    mutable QMutex mutex_;
    QStringList calls_;
    int refusals_ = 0;
};

// Stand-in for systemd-logind's manager object.
class FakeLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    Recorder recorder;
    bool withFlagsMethod = true;
    bool knowsSkipInhibitors = true;

public Q_SLOTS:
    void PowerOff(bool interactive);
    void Reboot(bool interactive);
    void PowerOffWithFlags(qulonglong flags);

private:
    void answer(const QString& call);
};

// Stand-in for systemd-timedated.
class FakeTimedate : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")

public:
    Recorder recorder;

public Q_SLOTS:
    void SetTime(qlonglong usecUtc, bool relative, bool interactive);
};

// Both stand-ins on the private bus, answering from a thread of their own.
class FakeSystemServices {
public:
    explicit FakeSystemServices(const PrivateBus& bus);
    ~FakeSystemServices();

    FakeLogin* login;
    FakeTimedate* timedate;

private:
    QThread thread_;
    QDBusConnection connection_;
};

}  // namespace morvaline::test
