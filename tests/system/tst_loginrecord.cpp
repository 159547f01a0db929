/*
 * Checks how the login's monotonic start time in microseconds is read from a logind session file,
 * and that a missing, malformed, negative or empty value yields 0.
 */
#include "system/loginrecord.h"

#include <QTest>

using namespace morvaline::sys;

// logind's file of a session, as it writes it under /run/systemd/sessions: the login's time is
// what a session found late is measured from.
class TestLoginRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startedUs_data();
    void startedUs();
};

void TestLoginRecord::startedUs_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint64>("started");
    const QByteArray head =
        "# This is private data. Do not parse.\nUID=1001\nUSER=child\n"
        "ACTIVE=1\nIS_DISPLAY=0\nSTATE=active\nREMOTE=0\nTYPE=tty\n"
        "CLASS=user\n";
    // Of the two time keys, only MONOTONIC is read; REALTIME is ignored.
    QTest::newRow("logind 252") << head + "REALTIME=1765678212345678\nMONOTONIC=91234567\n"
                                << quint64(91234567);
    // A final line with no newline is still read.
    QTest::newRow("last line without its end") << head + "MONOTONIC=5000" << quint64(5000);
    QTest::newRow("none") << head << quint64(0);
    QTest::newRow("not a number") << head + "MONOTONIC=12ab\n" << quint64(0);
    QTest::newRow("negative") << head + "MONOTONIC=-5\n" << quint64(0);
    // The key must match as a whole, so XMONOTONIC=7 is skipped and 8 is the result.
    QTest::newRow("a key that only ends so") << head + "XMONOTONIC=7\nMONOTONIC=8\n" << quint64(8);
    QTest::newRow("empty") << QByteArray() << quint64(0);
}

void TestLoginRecord::startedUs() {
    QFETCH(QByteArray, file);
    QFETCH(quint64, started);
    QCOMPARE(StartedUsOf(file), started);
}

QTEST_GUILESS_MAIN(TestLoginRecord)
#include "tst_loginrecord.moc"
