/*
 * Decodes, encodes, counts, trims and splits UTF-8 text without rejecting bad input. decodeUtf8At
 * turns each invalid byte into one U+FFFD and moves on by a single byte. Every function here that
 * reads text steps through it with that call, so counts, trims and splits treat each bad byte as
 * one character that is not space. The ASCII case functions and joinWords work on bytes alone.
 */
#include "common/utf8.h"

#include <algorithm>

namespace brindle::fileserver {

// Reads the lead byte to get the sequence length and its payload bits, checks that the whole
// sequence fits, then folds in six bits from each continuation byte. It then rejects overlong
// forms, values past U+10FFFF and surrogates. For C3 A9: len is 2 and c is 0x03, then (0x03 << 6)
// | 0x29 gives 0xE9, which is at least min 0x80.
char32_t decodeUtf8At(std::string_view s, size_t& pos, bool* valid) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  // Every failure advances one byte only, so the bytes after a bad lead are read again as leads of
  // their own: C0 AF gives two replacements.
  auto bad = [&]() {
    ++pos;
    if (valid) *valid = false;
    return kReplacementChar;
  };
  if (valid) *valid = true;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t len;
  char32_t c;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return bad();
  }
  // Checked before any continuation byte is read, so a sequence cut off at the end never reads
  // past the view; E2 82 alone gives two replacements.
  if (pos + len > s.size()) return bad();
  for (size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return bad();
    c = (c << 6) | (b & 0x3F);
  }
  // min is the smallest value that needs this length; anything below it fits in fewer bytes and is
  // rejected as overlong.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return bad();
  pos += len;
  return c;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is an upper bound on the result.
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) out.push_back(decodeUtf8At(s, pos));
  return out;
}

// Picks the length from the value and spreads its bits over the lead and continuation bytes;
// 0x2500 gives E2 94 80.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) appendUtf8(out, c);
  return out;
}

size_t codePointCount(std::string_view s) {
  size_t n = 0;
  // n grows once per decodeUtf8At call, and each call advances at least one byte, so each invalid
  // byte counts as one.
  for (size_t pos = 0; pos < s.size(); ++n) decodeUtf8At(s, pos);
  return n;
}

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // Besides the listed values, the whole block from U+2000 to U+200A counts as space.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Strips from the front one code point at a time, then from the back; an invalid byte stops either
// side.
std::string trimSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t next = begin;
    bool valid;
    const char32_t c = decodeUtf8At(s, next, &valid);
    if (!valid || !isUnicodeSpace(c)) break;
    begin = next;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    size_t next = start;
    bool valid;
    const char32_t c = decodeUtf8At(s, next, &valid);
    // The step back never goes below begin, so the back cannot reach into what the front kept. It
    // also stops after three continuation bytes. A decode that does not end exactly at end means
    // the last bytes are not one valid code point, so trimming stops: x, FF, space leaves x, FF.
    if (!valid || next != end || !isUnicodeSpace(c)) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

// Invalid bytes count as word characters; at keeps the first byte of each code point, so words are
// cut on code point boundaries.
std::vector<std::string> splitFields(std::string_view s) {
  std::vector<std::string> words;
  size_t pos = 0;
  size_t wordStart = std::string_view::npos;
  while (pos < s.size()) {
    const size_t at = pos;
    bool valid;
    const char32_t c = decodeUtf8At(s, pos, &valid);
    const bool space = valid && isUnicodeSpace(c);
    if (space) {
      if (wordStart != std::string_view::npos) {
        words.emplace_back(s.substr(wordStart, at - wordStart));
        wordStart = std::string_view::npos;
      }
    } else if (wordStart == std::string_view::npos) {
      wordStart = at;
    }
  }
  if (wordStart != std::string_view::npos) words.emplace_back(s.substr(wordStart));
  return words;
}

std::vector<std::string> splitList(std::string_view s) {
  std::string spaced(s);
  // Commas become plain spaces, so runs of commas and spaces collapse into one break and no empty
  // word is made; ",, " gives none.
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  return splitFields(spaced);
}

std::string joinWords(const std::vector<std::string>& words, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) out.append(sep);
    out.append(words[i]);
  }
  return out;
}

// Only bytes a to z change, so the bytes of multibyte UTF-8 sequences, all at or above 0x80, pass
// through untouched.
std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Width is counted in code points, not bytes: a two-byte character padded to 3 gets two spaces; a
// longer string comes back whole.
std::string padRight(std::string_view s, size_t width) {
  std::string out(s);
  const size_t n = codePointCount(s);
  if (n < width) out.append(width - n, ' ');
  return out;
}

}  // namespace brindle::fileserver
