#pragma once

#include <QString>

#include <optional>

namespace morvaline {

inline constexpr int kBackspace = 8;

// The characters a password may hold; the order of the last letters does not matter.
inline constexpr char kPasswordAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUXVWYZ";
inline constexpr int kPasswordMaxLength = 10;

// Key filters: given a typed character code and the box's text before it, the code to insert;
// 0 swallows the key. Codes 1 to 26 are control characters (8 Backspace, 13 Enter).
int FilterClockKey(int key, const QString& text);
int FilterPasswordKey(int key, const QString& text);

// What a password box holds after `typed` was typed into it key by key (letters raised to
// capitals); nothing when the box would swallow one of the keys.
std::optional<QString> TypePassword(const QString& typed);

}  // namespace morvaline
