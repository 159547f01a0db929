#pragma once

namespace morvaline::ui {

// What the remaining-time window needs from the main window.
class PlayHost {
public:
    virtual ~PlayHost() = default;
    virtual bool MainWindowVisible() const = 0;
    // A pause: the main window back, its forced-shutdown countdown running again.
    virtual void ResumeWaiting() = 0;
    virtual void ShutDownComputer() = 0;
    // The play time is used up.
    virtual void PlayEnded() = 0;
};

}  // namespace morvaline::ui
