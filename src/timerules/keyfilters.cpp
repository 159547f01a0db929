#include "keyfilters.h"

namespace morvaline {

namespace {

// Characters allowed as the next one of a clock text, by the number already there.
constexpr const char* kClockNext[] = {"012", "0123456789", ".", "012345", "0123456789"};

bool Contains(const char* set, int key) {
    for (const char* p = set; *p; ++p) {
        if (*p == key)
            return true;
    }
    return false;
}

}  // namespace

int FilterClockKey(int key, const QString& text) {
    if (key == kBackspace)
        return key;
    const auto n = text.size();
    if (n >= 5)
        key = 0;
    if (key > 26 && !Contains(kClockNext[n], key))
        key = 0;
    // After a leading 2 only 20 to 23 are hours; this swallows control keys too.
    if (n == 1 && text.at(0) == QLatin1Char('2') && !Contains("0123", key))
        key = 0;
    return key;
}

int FilterPasswordKey(int key, const QString& text) {
    if (text.size() >= kPasswordMaxLength && key != kBackspace)
        key = 0;
    if (key > 0 && key <= 0xFFFF) {
        // Only letters whose capital is a single character are raised.
        const QString upper = QString(QChar(key)).toUpper();
        if (upper.size() == 1)
            key = upper.at(0).unicode();
    }
    if (key > 26 && !Contains(kPasswordAlphabet, key))
        key = 0;
    return key;
}

std::optional<QString> TypePassword(const QString& typed) {
    QString box;
    for (const QChar c : typed) {
        const int key = FilterPasswordKey(c.unicode(), box);
        if (key <= 26)
            return std::nullopt;
        box += QChar(key);
    }
    return box;
}

}  // namespace morvaline
