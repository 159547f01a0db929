// Typed key by key: a clock box only ever holds the beginning of some valid time HH.MM, a
// password box only capitals and digits, ten at most. And a filter must not swallow what a
// person types right: the next character of a valid time, or any letter or digit below ten.
#include "timerules/keyfilters.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace morvaline;

namespace {

constexpr int kBackspaceKey = 8;

// Every valid time, 00.00 to 23.59 (the dot as the boxes type it).
const QStringList& AllTimes() {
    static const QStringList times = [] {
        QStringList all;
        for (int h = 0; h < 24; ++h) {
            for (int m = 0; m < 60; ++m)
                all << QStringLiteral("%1.%2")
                           .arg(h, 2, 10, QLatin1Char('0'))
                           .arg(m, 2, 10, QLatin1Char('0'));
        }
        return all;
    }();
    return times;
}

bool IsTimePrefix(const QString& t) {
    for (const QString& time : AllTimes()) {
        if (time.startsWith(t))
            return true;
    }
    return false;
}

bool IsLetterOrDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsPassword(const QString& t) {
    if (t.size() > 10)
        return false;
    for (const QChar c : t) {
        if (!IsLetterOrDigit(c))
            return false;
    }
    return true;
}

}  // namespace

// Byte 0: clock (odd) or password box; bytes 1 and 2: the time a person means to type. Then
// pairs: a set high bit types the right next character (of that time, or the letter or digit
// in the low byte); otherwise the pair is any key code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const bool clock = data[0] & 1;
    const QString target = AllTimes().at((data[1] << 8 | data[2]) % AllTimes().size());
    QString text;
    for (size_t i = 3; i + 1 < size; i += 2) {
        const bool right = data[i + 1] & 0x80;
        int typed = data[i] | ((data[i + 1] & 0x7f) << 8);
        int expected = -1;  // what the filter must give back; -1: anything allowed
        if (right && clock) {
            if (text.size() < 5 && target.startsWith(text))
                typed = expected = target.at(text.size()).unicode();
            else
                typed = expected = kBackspaceKey;
        } else if (right) {
            static const char kTypable[] =
                "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
            typed = kTypable[data[i] % (sizeof kTypable - 1)];
            expected = text.size() < 10 ? QChar(typed).toUpper().unicode() : 0;
        }
        const int key = clock ? FilterClockKey(typed, text) : FilterPasswordKey(typed, text);
        if (expected >= 0 && key != expected)
            std::abort();
        if (key == kBackspaceKey)
            text.chop(1);
        else if (key > 26)
            text += QChar(key);
        if (clock ? !IsTimePrefix(text) : !IsPassword(text))
            std::abort();
    }
    return 0;
}
