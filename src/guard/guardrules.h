#pragma once

#include "timerules/checkaccess.h"
#include "timerules/settingsedit.h"

#include <QObject>
#include <QString>

#include <functional>

namespace morvaline::guard {

// The settings edit is the core's; the windows know its names from here.
using morvaline::ApplySettingsInput;
using morvaline::CheckSettingsInput;
using morvaline::SettingsAnswer;
using morvaline::SettingsInput;
using morvaline::ValidPassword;

// The settings as the windows show them; never the password.
struct ShownSettings {
    // The settings' own day, as stored ("HH.MM").
    QString duration;
    QString from;
    QString to;
    bool autoStart = true;
    bool clockLock = false;
};

// The guard's rules as the windows see them: the access check, the play account, the start
// deadline, the password gate, the settings, the clock lock and the power requests. Either in
// this process on the user's own file, or kept by the guard service.
class GuardRules : public QObject {
    Q_OBJECT

public:
    enum class GateAction { Enter, Settings };
    using Answer = std::function<void(bool)>;

    using QObject::QObject;

    // The service keeps the rules; the windows only ask.
    virtual bool isProtected() const = 0;

    // The settings as they stand now.
    virtual ShownSettings settings() = 0;
    // Reads the settings afresh; false when they cannot be had (error() says why).
    virtual bool load() = 0;
    virtual QString error() const = 0;
    // The default password is still stored: the settings dialog comes first.
    virtual bool firstUse() const = 0;
    // Whether play may start now, and the play time left today.
    virtual AccessResult access() = 0;

    // A play period: started only when play is allowed now.
    virtual bool startPlay() = 0;
    // One look at the running period: the seconds left now. The account is kept up to date
    // and saved now and then.
    virtual qint64 playTick() = 0;
    // Keeps the play time used so far; the period goes on (the session is ending).
    virtual void savePlay() = 0;
    // Ends the period with the time used kept.
    virtual void pausePlay() = 0;
    // A period runs (also one started by an earlier window).
    virtual bool playing() const = 0;

    // The start deadline when a window (re)appears, and after each second of it.
    virtual int deadlineStart() = 0;
    virtual int deadlineAfterTick(int shown) = 0;

    // The password gate; `answer` may come later. A wrong password shows nothing.
    virtual void checkPassword(GateAction action, const QString& password, Answer answer) = 0;
    // The settings dialog closed: OK starts the deadline anew, cancel ends the guard here.
    virtual void settingsClosed(bool confirmed) = 0;
    virtual SettingsAnswer applySettings(const SettingsInput& input) = 0;
    virtual SettingsAnswer storePassword(const QString& password) = 0;

    // One look at the clock for the clock lock (the service is told by the kernel instead).
    virtual void clockTick(bool settingsOpen) = 0;

    // The windows are closed first, then the power-off or restart asked for.
    virtual void endComputer(bool restart, const std::function<void()>& unloadWindows) = 0;

    // Asking the parents for more time, where a parent can answer (the guard service); the
    // answer comes later as timeAnswered().
    enum class Ask { Sent, NotGuarded, BadMinutes, Waiting, TooMany, CoolingDown, Failed };
    virtual bool canAskForTime() const { return false; }
    virtual Ask askForTime(int /*minutes*/) { return Ask::Failed; }

    // What happens at the end of play (time up, nobody started in time).
    virtual EndAction endAction() const { return EndAction::PowerOff; }
    // The session is being locked or ended for the end of play.
    virtual bool sessionEnding() const { return false; }
    // Play's end has come: the computer ends (true), or, where the parent chose to lock or end
    // the session instead, the service does that and the windows wait as after a pause.
    virtual bool endOfPlay(const std::function<void()>& unloadWindows) {
        endComputer(false, unloadWindows);
        return true;
    }

Q_SIGNALS:
    // Somebody set the clock: time for clockTick().
    void clockSet();
    // A clock change was undone (or could not be): the notice to show.
    void clockNotice(const QString& text);
    // The parents answered the child's request for more time.
    void timeAnswered(bool yes, int minutes);
    // The session is being locked and will be ended in `endsInMs`.
    void sessionEndsIn(morvaline::EndAction action, qint64 endsInMs);
};

}  // namespace morvaline::guard
