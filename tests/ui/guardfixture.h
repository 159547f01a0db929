#pragma once

#include "fakes/fakeplatform.h"
#include "guard/localguard.h"
#include "settings/settingsstore.h"
#include "ui/common/context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace morvaline::test {

// A guard context on the fake platform with its settings file in a temporary folder.
struct GuardFixture {
    QTemporaryDir dir;
    FakePlatform fake;
    std::unique_ptr<GuardContext> ctx;
    QList<int> endedWith;

    // The settings: the parent's password, 15.30 to 18.00, 01.15 a day, today already counted.
    explicit GuardFixture(const QString& remaining = QStringLiteral("4500"),
                          const QTime& now = QTime(16, 0)) {
        fake.clock.setLocal(QDateTime(QDate(2026, 12, 12), now));
        ctx = std::make_unique<GuardContext>(fake.platform(dir.path()));
        ctx->endProgram = [this](int status) { endedWith << status; };
        ctx->processEvents = [] {};
        ctx->programPath = QStringLiteral("/opt/morvaline/morvaline");
        writeFile({QStringLiteral("PARENT"), QStringLiteral("01.15"), QStringLiteral("15.30"),
                   QStringLiteral("18.00"), QStringLiteral("JA"), QStringLiteral("12.12.26"),
                   remaining, QStringLiteral("JA")});
        ctx->store.EnsureSettingsFile(dir.path());
        ctx->store.LoadSettings();
    }

    void writeFile(const QStringList& slots) {
        QFile f(dir.filePath(QStringLiteral("rivirev.txt")));
        if (!f.open(QIODevice::WriteOnly))
            return;
        for (const QString& s : slots)
            f.write("\"" + s.toLatin1() + "\"\r\n");
    }

    // The rules in this process (the play account's figures).
    guard::LocalGuard& rules() { return static_cast<guard::LocalGuard&>(*ctx->rules); }

    // The file's place taken by a folder: no save (and no read) succeeds until it is freed.
    void blockTheFile() {
        const QString path = dir.filePath(QStringLiteral("rivirev.txt"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    }
    void freeTheFile() { QVERIFY(QDir().rmdir(dir.filePath(QStringLiteral("rivirev.txt")))); }

    // Slot as it stands in the file now.
    QString fileSlot(int slot) const {
        SettingsStore reread;
        reread.EnsureSettingsFile(dir.path());
        reread.LoadSettings();
        return reread.table[slot];
    }
};

}  // namespace morvaline::test
