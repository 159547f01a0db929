// Loading the settings file never fails, and what it loads saves and loads back the same.
#include "settings/settingsstore.h"

#include <cstdint>
#include <cstdlib>

using namespace morvaline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    SettingsTable table;
    DecodeSettings(bytes, table);

    const QByteArray saved = EncodeSettings(table);
    SettingsTable again;
    DecodeSettings(saved, again);
    for (int i = 0; i < kStoredSlots; ++i) {
        if (again[i] != table[i])
            std::abort();
    }
    for (int i = kStoredSlots; i < kSlotCount; ++i) {
        if (!again[i].isEmpty())
            std::abort();
    }
    // Eight lines, each quoted and ended by CR LF.
    if (saved.count("\r\n") < kStoredSlots || !saved.endsWith("\"\r\n"))
        std::abort();
    return 0;
}
