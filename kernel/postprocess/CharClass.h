// The character kinds that both pattern engines accept by class: ASCII digits, ASCII upper- and
// lower-case letters, and the Chinese characters U+4E00 to U+9FA5 (both ends included).  Codes
// are the 16-bit candidate codes of recognised characters, or wide pattern characters.
#pragma once

namespace libRURuzuKernal {
namespace charclass {

constexpr bool IsDigit(unsigned long c) { return c >= L'0' && c <= L'9'; }
constexpr bool IsUpper(unsigned long c) { return c >= L'A' && c <= L'Z'; }
constexpr bool IsLower(unsigned long c) { return c >= L'a' && c <= L'z'; }
constexpr bool IsChinese(unsigned long c) { return c >= 0x4E00 && c <= 0x9FA5; }

}  // namespace charclass
}  // namespace libRURuzuKernal
