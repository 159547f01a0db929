#pragma once

#include <QDBusConnection>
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

// Whether a polkit authentication agent answers for the login session `sessionId`, so that an
// action needing a password can ask for it there. polkit takes one agent per session: a
// registration tried and withdrawn at once tells.
enum class AgentPresence { Present, Absent, Unknown };
inline constexpr int kProbeMs = 10 * 1000;
AgentPresence PolkitAgentPresence(QDBusConnection systemBus, const QString& sessionId);

}  // namespace morvaline::sys
