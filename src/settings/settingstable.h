#pragma once

#include <QString>

#include <array>

namespace morvaline {

// Indices of the slots that carry settings; slots 8 to 10 only receive extra file lines.
enum Slot : int {
    Password = 0,
    DailyDuration = 1,
    AllowedFrom = 2,
    AllowedTo = 3,
    AutoStart = 4,
    LastDate = 5,
    RemainingToday = 6,
    ClockLock = 7,
};

inline constexpr int kSlotCount = 11;   // indices 0 to 10
inline constexpr int kStoredSlots = 8;  // slots 0 to 7 go to the file

// The texts a new settings file holds, slot by slot.
const std::array<QString, kStoredSlots>& DefaultSlots();

// The default text of one stored slot.
QString DefaultSlot(Slot slot);

// Switch slots are on only when their text is exactly "JA".
inline bool IsOn(const QString& switchText) {
    return switchText == QLatin1String("JA");
}
inline QString SwitchText(bool on) {
    return on ? QStringLiteral("JA") : QStringLiteral("NEIN");
}

// Every setting as text; memory is the master copy, the file follows on each save.
struct SettingsTable {
    std::array<QString, kSlotCount> slots;

    QString& operator[](int index) { return slots.at(static_cast<std::size_t>(index)); }
    const QString& operator[](int index) const { return slots.at(static_cast<std::size_t>(index)); }

    static SettingsTable Defaults();
};

}  // namespace morvaline
