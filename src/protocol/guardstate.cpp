#include "guardstate.h"

namespace morvaline::protocol {

namespace {

// Each field with its key, for both directions.
template <typename State, typename Visit>
void Fields(State& s, Visit&& visit) {
    visit("guarded", s.guarded);
    visit("free", s.free);
    visit("playing", s.playing);
    visit("settingsOpen", s.settingsOpen);
    visit("deadlineRuns", s.deadlineRuns);
    visit("offMs", s.offMs);
    visit("offSeconds", s.offSeconds);
    visit("remaining", s.remaining);
    visit("remainingMs", s.remainingMs);
    visit("allowed", s.allowed);
    visit("remainingText", s.remainingText);
    visit("from", s.from);
    visit("to", s.to);
    visit("duration", s.duration);
    visit("lastDate", s.lastDate);
    visit("clockLock", s.clockLock);
    visit("autoStart", s.autoStart);
}

}  // namespace

QVariantMap GuardState::toMap() const {
    if (!guarded)
        return {{QStringLiteral("guarded"), false}};
    QVariantMap map;
    Fields(*this, [&map](const char* key, const auto& value) {
        map.insert(QLatin1String(key), QVariant::fromValue(value));
    });
    return map;
}

GuardState GuardState::fromMap(const QVariantMap& map) {
    GuardState s;
    Fields(s, [&map](const char* key, auto& value) {
        using T = std::decay_t<decltype(value)>;
        const QVariant v = map.value(QLatin1String(key));
        if (v.canConvert<T>() && v.isValid())
            value = v.value<T>();
    });
    return s;
}

}  // namespace morvaline::protocol
