#pragma once

#include "app/wiring.h"
#include "guard/localguard.h"
#include "settings/settingsstore.h"
#include "support/fakeplatform.h"
#include "support/servicerig.h"
#include "ui/common/context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace morvaline::test {

// Searches `parent`'s children for `name`, never inside another window (a dialog this window
// owns has controls of the same names).
inline QObject* FindInWindow(const QObject* parent, const QString& name, const QMetaObject& type) {
    for (QObject* child : parent->children()) {
        if (child->objectName() == name && type.cast(child))
            return child;
    }
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow())
            continue;
        if (QObject* found = FindInWindow(child, name, type))
            return found;
    }
    return nullptr;
}

// A window's control or timer by its name, as a person's tools would find it; a missing one
// ends the test run with its name.
template <typename T>
T* Part(const QObject* window, const char* name) {
    auto* part = static_cast<T*>(FindInWindow(window, QLatin1String(name), T::staticMetaObject));
    if (!part)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return part;
}

// A guard context on the fake platform with its settings file in a temporary folder.
struct GuardFixture {
    QTemporaryDir dir;
    FakePlatform fake;
    // The guard service in this process, when the windows are tested against it.
    std::unique_ptr<ServiceRig> rig;
    std::unique_ptr<GuardContext> ctx;
    QList<int> endedWith;

    // The settings: the parent's password, 15.30 to 18.00, 01.15 a day, today already counted.
    explicit GuardFixture(const QString& remaining = QStringLiteral("4500"),
                          const QTime& now = QTime(16, 0)) {
        fake.clock.setLocal(QDateTime(QDate(2026, 12, 12), now));
        writeFile({QStringLiteral("PARENT"), QStringLiteral("01.15"), QStringLiteral("15.30"),
                   QStringLiteral("18.00"), QStringLiteral("JA"), QStringLiteral("12.12.26"),
                   remaining, QStringLiteral("JA")});
        if (TestingWithService()) {
            rig = std::make_unique<ServiceRig>(dir.path(), fake.platform(dir.path()));
            ctx = std::make_unique<GuardContext>(fake.platform(dir.path()),
                                                 rig->client(fake.platform(dir.path())));
        } else {
            ctx = std::make_unique<GuardContext>(fake.platform(dir.path()), RulesInThisProcess());
        }
        ctx->endProgram = [this](int status) { endedWith << status; };
        ctx->processEvents = [] {};
        ctx->programPath = QStringLiteral("/opt/morvaline/morvaline");
        ctx->rules->load();
    }

    // The settings table in force: in this process, or the service's own.
    SettingsTable& table() { return rig ? rig->store().table : rules().store().table; }
    // A slot of the table in force changed behind the windows' back; the service, if it keeps
    // the rules, tells them as it does after a change of its own.
    void setSlot(Slot slot, const QString& value) {
        table()[slot] = value;
        passMidnight();
    }
    // What the service does at midnight: each user's day looked at, the windows told.
    void passMidnight() {
        if (rig)
            rig->look();
    }
    // The machine asleep for `ms`; logind tells the service before and after.
    void sleep(qint64 ms) {
        if (rig)
            rig->prepareForSleep(true);
        fake.clock.suspend(ms);
        if (rig)
            rig->prepareForSleep(false);
    }
    // Somebody sets the wall clock `ms` on; the kernel tells of it.
    void setClock(qint64 ms) {
        fake.clock.jump(ms);
        Q_EMIT fake.clockChanges.clockSet();
        if (rig)
            rig->sync();
    }

    void writeFile(const QStringList& slots) {
        SettingsTable table = SettingsTable::Defaults();
        for (int i = 0; i < slots.size() && i < kStoredSlots; ++i)
            table[i] = slots[i];
        QFile f(dir.filePath(QString::fromLatin1(kSettingsFileName)));
        if (f.open(QIODevice::WriteOnly))
            f.write(EncodeSettings(table));
    }

    // The rules in this process (the play account's figures).
    guard::LocalGuard& rules() { return static_cast<guard::LocalGuard&>(*ctx->rules); }
    // The windows are tested against the guard service (else against the rules in-process).
    static bool withService() { return TestingWithService(); }
    // What reaches the per-user autostart entry: nothing when the service keeps the switch in
    // its own file (a per-user entry would hide the system-wide one).
    static QStringList autoStartEntry(const QStringList& inProcess) {
        return withService() ? QStringList() : inProcess;
    }

    // The file's place taken by a folder: no save (and no read) succeeds until it is freed,
    // and then the file is back as it was.
    void blockTheFile() {
        const QString path = dir.filePath(QStringLiteral("rivirev.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        blockedBytes = f.readAll();
        f.close();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    }
    void freeTheFile() {
        const QString path = dir.filePath(QStringLiteral("rivirev.txt"));
        QVERIFY(QDir().rmdir(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(blockedBytes);
    }
    QByteArray blockedBytes;

    // Slot as it stands in the file now.
    QString fileSlot(int slot) const {
        SettingsStore reread;
        reread.EnsureSettingsFile(dir.path());
        reread.LoadSettings();
        return reread.table[slot];
    }
};

}  // namespace morvaline::test
