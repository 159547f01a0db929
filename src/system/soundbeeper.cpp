/*
 * Plays warning sounds through libcanberra and rings the fallback whenever a sound cannot be
 * played. The context is created and opened at the first beep and kept until destruction. A
 * failure to set it up is remembered.
 */
#include "soundbeeper.h"
#include "logging.h"

#include <canberra.h>

#include <QDebug>

namespace morvaline::sys {

SoundBeeper::SoundBeeper(std::function<void()> fallback) : fallback_(std::move(fallback)) {}

SoundBeeper::~SoundBeeper() {
    if (context_)
        ca_context_destroy(context_);
}

bool SoundBeeper::open() {
    if (context_)
        return true;
    // A failed setup is not tried again on later beeps, which then go straight to the fallback.
    if (failed_)
        return false;
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        failed_ = true;
        return false;
    }
    // The application's properties are set before the context opens, and reach the sound server
    // with it.
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Morvaline", CA_PROP_APPLICATION_ID,
                            "org.morvaline.Morvaline", CA_PROP_APPLICATION_ICON_NAME, "morvaline",
                            nullptr);
    const int opened = ca_context_open(context_);
    if (opened != CA_SUCCESS) {
        qCWarning(lcSystem).noquote() << "no sound server for warnings:" << ca_strerror(opened);
        ca_context_destroy(context_);
        context_ = nullptr;
        failed_ = true;
        return false;
    }
    return true;
}

void SoundBeeper::play(Sound sound) {
    // Without a context the result is forced to CA_ERROR_NOTAVAILABLE, so the fallback below
    // rings.
    const int played = open()
                           ? ca_context_play(context_, 0, CA_PROP_EVENT_ID, SoundEventId(sound),
                                             CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
                           : CA_ERROR_NOTAVAILABLE;
    // An empty fallback means the beep is skipped without a sound.
    if (played != CA_SUCCESS && fallback_)
        fallback_();
}

}  // namespace morvaline::sys
