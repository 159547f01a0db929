// Typed key by key, a clock box only ever holds a prefix of a valid HH.MM and a password box
// only the password alphabet, ten characters at most.
#include "timerules/keyfilters.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace morvaline;

namespace {

bool IsClockPrefix(const QString& t) {
    static const char* allowed[] = {"012", "0123456789", ".", "012345", "0123456789"};
    if (t.size() > 5)
        return false;
    for (int i = 0; i < t.size(); ++i) {
        const ushort c = t.at(i).unicode();
        if (c > 127 || !std::strchr(allowed[i], static_cast<char>(c)) || c == 0)
            return false;
    }
    if (t.size() >= 2 && t.at(0) == QLatin1Char('2') && t.at(1) > QLatin1Char('3'))
        return false;
    return true;
}

bool IsPassword(const QString& t) {
    if (t.size() > kPasswordMaxLength)
        return false;
    for (const QChar c : t) {
        if (c.unicode() > 127 || c.unicode() == 0 ||
            !std::strchr(kPasswordAlphabet, static_cast<char>(c.unicode())))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool clock = data[0] & 1;
    QString text;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const int typed = data[i] | (data[i + 1] << 8);
        const int key = clock ? FilterClockKey(typed, text) : FilterPasswordKey(typed, text);
        if (key == kBackspace)
            text.chop(1);
        else if (key > 26)
            text += QChar(key);
        if (clock ? !IsClockPrefix(text) : !IsPassword(text))
            std::abort();
    }
    return 0;
}
