// The week file's reader on any bytes: no crash, and whatever it takes is a week the rules
// can use as it stands (in range, one to four intervals in order, none overlapping).
#include "settings/weekfile.h"

#include <cstdint>
#include <cstdlib>

using namespace morvaline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const WeekReading reading = DecodeWeek(bytes);
    if (!reading.week) {
        if (reading.fault.isEmpty() || reading.line < 0)
            std::abort();
        return 0;
    }
    if (size > size_t(kWeekFileLimit))
        std::abort();
    for (const auto& day : reading.week->days) {
        if (!day)
            continue;
        if (day->durationSeconds < 0 || day->durationSeconds >= 24 * 3600)
            std::abort();
        if (day->intervals.size() > kMostIntervals ||
            (day->intervals.isEmpty() && day->durationSeconds > 0))
            std::abort();
        int end = 0;
        for (const PlayInterval& interval : day->intervals) {
            if (interval.from < end || interval.from >= interval.to || interval.to >= 24 * 3600)
                std::abort();
            end = interval.to;
        }
    }
    return 0;
}
