#include "guardstate.h"

#include <QDBusArgument>

namespace morvaline::protocol {

namespace {

// The week on the bus: for each weekday from Monday, -1 for none, or the duration, the number
// of intervals and each one's start and end (seconds).
QList<int> WeekNumbers(const WeekRules& week) {
    QList<int> numbers;
    for (const auto& day : week.days) {
        if (!day) {
            numbers << -1;
            continue;
        }
        numbers << day->durationSeconds << int(day->intervals.size());
        for (const PlayInterval& interval : day->intervals)
            numbers << interval.from << interval.to;
    }
    return numbers;
}

// A list that is not such a week gives none.
WeekRules WeekOf(const QList<int>& numbers) {
    constexpr int kDaySeconds = 24 * 3600;
    WeekRules week;
    qsizetype at = 0;
    const auto next = [&](int low, int high) -> std::optional<int> {
        if (at >= numbers.size() || numbers[at] < low || numbers[at] > high)
            return std::nullopt;
        return numbers[at++];
    };
    for (auto& day : week.days) {
        const auto duration = next(-1, kDaySeconds);
        if (!duration)
            return {};
        if (*duration < 0)
            continue;
        const auto count = next(0, 16);
        if (!count)
            return {};
        DayRule rule{*duration, {}};
        for (int i = 0; i < *count; ++i) {
            const auto from = next(0, kDaySeconds);
            const auto to = from ? next(0, kDaySeconds) : std::nullopt;
            if (!to)
                return {};
            rule.intervals.append(PlayInterval{*from, *to});
        }
        day = rule;
    }
    return at == numbers.size() ? week : WeekRules();
}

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
    visit("clockLock", s.clockLock);
    visit("autoStart", s.autoStart);
    visit("askedMinutes", s.askedMinutes);
    visit("answers", s.answers);
    visit("answerYes", s.answerYes);
    visit("answerMinutes", s.answerMinutes);
    visit("sessionEnding", s.sessionEnding);
    visit("endsInMs", s.endsInMs);
}

QList<int> IntList(const QVariant& v) {
    // Over the bus an array comes as the bus's own argument; in this process as the list.
    if (v.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QList<int>>(v);
    return v.value<QList<int>>();
}

}  // namespace

QVariantMap GuardState::toMap() const {
    if (!guarded)
        return {{QStringLiteral("guarded"), false}};
    QVariantMap map;
    Fields(*this, [&map](const char* key, const auto& value) {
        map.insert(QLatin1String(key), QVariant::fromValue(value));
    });
    if (accountDay.isValid())
        map.insert(QStringLiteral("accountDay"), accountDay.toJulianDay());
    if (!week.empty())
        map.insert(QStringLiteral("week"), QVariant::fromValue(WeekNumbers(week)));
    map.insert(QStringLiteral("endAction"), int(endAction));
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
    // The account's day as its Julian day number; anything else says no day.
    if (const QVariant day = map.value(QStringLiteral("accountDay"));
        day.typeId() == QMetaType::LongLong)
        s.accountDay = QDate::fromJulianDay(day.toLongLong());
    s.week = WeekOf(IntList(map.value(QStringLiteral("week"))));
    // An end the window does not know is told as the power-off, whose warnings say the most.
    const int end = map.value(QStringLiteral("endAction")).toInt();
    s.endAction = end == int(EndAction::Logout) || end == int(EndAction::Lock)
                      ? EndAction(end)
                      : EndAction::PowerOff;
    return s;
}

}  // namespace morvaline::protocol
