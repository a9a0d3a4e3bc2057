// Scan code set 1: the make codes of the keys the program polls, and the key
// that types a character.
#pragma once

#include <cstdint>

namespace zolvo {

inline constexpr uint8_t kKeyEsc = 0x01;
inline constexpr uint8_t kKeyDigit1 = 0x02;
inline constexpr uint8_t kKeyDigit2 = 0x03;
inline constexpr uint8_t kKeyBackspace = 0x0E;
inline constexpr uint8_t kKeyY = 0x15;
inline constexpr uint8_t kKeyU = 0x16;
inline constexpr uint8_t kKeyO = 0x18;
inline constexpr uint8_t kKeyEnter = 0x1C;
inline constexpr uint8_t kKeyN = 0x31;
inline constexpr uint8_t kKeyUp = 0x48;
inline constexpr uint8_t kKeyLeft = 0x4B;
inline constexpr uint8_t kKeyRight = 0x4D;
inline constexpr uint8_t kKeyDown = 0x50;
// Added to a make code: the key's release.
inline constexpr uint8_t kKeyReleased = 0x80;

// The make code of the key that types this character (by key position: the
// Russian letters on the same keys count alike, and so do both cases), 0
// when none.
uint8_t MakeCodeOfCharacter(uint32_t codePoint);

} // namespace zolvo
