// Decimal digits appended to a wide text, right-aligned with spaces to a
// width like printf's "%Nd".  Hand-made because the C library's formatted
// output (std::to_wstring included) would add tens of kilobytes to the
// installer for a few short numbers.  Portable.
#pragma once

#include <cstddef>
#include <string>

inline void AppendDecimal(std::wstring* text, long long value, size_t width = 0) {
  wchar_t digits[24];
  size_t count = 0;
  const bool negative = value < 0;
  unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + rest % 10);
    rest /= 10;
  } while (rest);
  if (negative) digits[count++] = L'-';
  if (width > count) text->append(width - count, L' ');
  while (count) text->push_back(digits[--count]);
}
