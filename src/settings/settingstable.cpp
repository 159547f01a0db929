/*
 * Holds the texts that a new settings file starts with, built once in a function-local static;
 * Defaults() copies them into slots 0 to 7 and leaves slots 8 to 10 empty.
 */
#include "settingstable.h"

namespace morvaline {

const std::array<QString, kStoredSlots>& DefaultSlots() {
    static const std::array<QString, kStoredSlots> defaults = {
        QStringLiteral("7403518629"), QStringLiteral("02.00"), QStringLiteral("07.00"),
        QStringLiteral("23.55"),      QStringLiteral("JA"),    QStringLiteral("01.01.99"),
        QStringLiteral("0"),          QStringLiteral("JA"),
    };
    return defaults;
}

QString DefaultSlot(Slot slot) {
    return DefaultSlots().at(static_cast<std::size_t>(slot));
}

SettingsTable SettingsTable::Defaults() {
    SettingsTable table;
    for (int i = 0; i < kStoredSlots; ++i)
        table[i] = DefaultSlots().at(static_cast<std::size_t>(i));
    return table;
}

}  // namespace morvaline
