// The beeper against a real sound server: a private PulseAudio with a null sink, started by
// with_pulse.sh, which sets PULSE_SERVER. Without it the playing half is skipped.
#include "system/soundbeeper.h"

#include <QProcess>
#include <QTest>

using morvaline::sys::Sound;
using morvaline::sys::SoundBeeper;

class TestSoundBeeper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playsTheThemeSoundsOnTheServer();
    void ringsTheBellWithoutASoundServer();
};

void TestSoundBeeper::playsTheThemeSoundsOnTheServer() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (pulseaudio) could be started");
    // The server announces every stream that plays (a sink input) and every sample cached.
    QProcess events;
    events.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
    QVERIFY(events.waitForStarted());
    QByteArray seen;
    const auto played = [&] {
        seen += events.readAllStandardOutput();
        return seen.count("Event 'new' on sink-input");
    };
    // pactl prints nothing until the first event: give it a moment to subscribe.
    QTest::qWait(300);

    int bells = 0;
    {
        SoundBeeper beeper([&] { ++bells; });
        beeper.play(Sound::Bell);
        QTRY_VERIFY_WITH_TIMEOUT(played() >= 1, 60000);
        beeper.play(Sound::LastSeconds);
        QTRY_VERIFY_WITH_TIMEOUT(played() >= 2, 60000);
    }
    QCOMPARE(bells, 0);
    events.kill();
    events.waitForFinished();
}

void TestSoundBeeper::ringsTheBellWithoutASoundServer() {
    const QByteArray server = qgetenv("PULSE_SERVER");
    const QByteArray driver = qgetenv("CANBERRA_DRIVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/morvaline-no-sound-server");
    qputenv("CANBERRA_DRIVER", "pulse");
    int bells = 0;
    {
        SoundBeeper beeper([&] { ++bells; });
        beeper.play(Sound::Bell);
        beeper.play(Sound::LastSeconds);
    }
    server.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", server);
    driver.isEmpty() ? qunsetenv("CANBERRA_DRIVER") : qputenv("CANBERRA_DRIVER", driver);
    QCOMPARE(bells, 2);
}

QTEST_GUILESS_MAIN(TestSoundBeeper)
#include "tst_soundbeeper.moc"
