#pragma once

#include "timerules/clock.h"

#include <functional>

struct ca_context;

namespace morvaline::sys {

// Beeps through libcanberra, so the desktop's sound server plays the theme's event; when no
// sound server or sample answers, the X11 bell (`fallback`) rings instead.
class SoundBeeper : public Beeper {
public:
    explicit SoundBeeper(std::function<void()> fallback);
    ~SoundBeeper() override;
    SoundBeeper(const SoundBeeper&) = delete;
    SoundBeeper& operator=(const SoundBeeper&) = delete;

    void play(Sound sound) override;

private:
    // Opened at the first beep: most sessions of the guard never beep.
    bool open();

    std::function<void()> fallback_;
    ca_context* context_ = nullptr;
    bool failed_ = false;
};

}  // namespace morvaline::sys
