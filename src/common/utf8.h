// UTF-8 decoding and the few Unicode properties the module needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at `pos`; an invalid byte decodes as U+FFFD of
// width 1. Returns the code point and advances `pos`.
char32_t decodeUtf8At(std::string_view s, size_t& pos, bool* valid = nullptr);
std::u32string decodeUtf8(std::string_view s);
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::u32string_view s);

// Code points in `s`; each byte that is not valid UTF-8 counts as one.
size_t codePointCount(std::string_view s);

// White space as Unicode defines it (the White_Space property).
bool isUnicodeSpace(char32_t c);
// Removes Unicode white space at both ends.
std::string trimSpace(std::string_view s);
// Splits at runs of Unicode white space; no empty words.
std::vector<std::string> splitFields(std::string_view s);
// Splits a list at commas and runs of Unicode white space, as getent's member
// lists, Samba's lists and export options are written; no empty words.
std::vector<std::string> splitList(std::string_view s);
// Joins words with a separator.
std::string joinWords(const std::vector<std::string>& words, std::string_view sep = " ");

// ASCII letters in upper or lower case; other bytes unchanged.
std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);

// Pads with spaces on the right to `width` code points; never cuts.
std::string padRight(std::string_view s, size_t width);

}  // namespace brindle::fileserver
