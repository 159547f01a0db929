#pragma once

#include <QString>

#include <sys/types.h>

namespace morvaline::sys {

// polkit's textual agent (pkttyagent) for this process's session while it lives, as systemctl
// starts one: a password that an action needs is asked on the terminal. Registered as a
// fallback, so a graphical agent of the session keeps answering where there is one.
class TextAgent {
public:
    static constexpr int kRegisterMs = 10 * 1000;

    TextAgent() = default;
    TextAgent(const TextAgent&) = delete;
    TextAgent& operator=(const TextAgent&) = delete;
    ~TextAgent();

    // Starts it and waits until it has registered; false (with `error`) when it cannot.
    bool start(QString* error);

private:
    pid_t pid_ = -1;
};

}  // namespace morvaline::sys
