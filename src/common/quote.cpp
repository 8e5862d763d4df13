/*
 * Escapes text for messages. quote walks the string one UTF-8 sequence at a time and escapes
 * quotes, backslashes and the C escape characters. Printable code points are copied as their
 * original bytes; everything else becomes a hex escape sized to its value. isPrintable decides
 * which code points count as visible.
 */
#include "common/quote.h"

#include "common/utf8.h"

namespace brindle::fileserver {

bool isPrintable(char32_t c) {
  if (c == ' ') return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0)) return false;  // controls, DEL, C1, no-break space
  if (c > 0x10FFFF) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;    // surrogates
  // Masking off the low bit matches the last two code points of every plane; 0x1FFFF & 0xFFFE is
  // 0xFFFE.
  if ((c & 0xFFFE) == 0xFFFE) return false;        // non-characters
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;    // private use
  if (c >= 0xF0000) return false;                  // supplementary private use
  switch (c) {
    case 0xAD: case 0x061C: case 0x180E: case 0x1680: case 0x3000: case 0xFEFF:
      return false;
    default:
      break;
  }
  if (c >= 0x2000 && c <= 0x200F) return false;  // spaces and invisible marks
  if (c >= 0x2028 && c <= 0x202F) return false;  // line/paragraph separators, bidi controls
  if (c >= 0x205F && c <= 0x206F) return false;  // invisible operators
  if (c >= 0xFFF9 && c <= 0xFFFB) return false;  // interlinear annotation
  if (c >= 0xE0000 && c <= 0xE007F) return false;  // tags
  return true;
}

std::string quote(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t pos = 0; pos < s.size();) {
    const size_t at = pos;
    bool valid;
    const char32_t c = decodeUtf8At(s, pos, &valid);
    if (!valid) {
      // An invalid sequence is escaped by the byte where it starts, so bytes that are not text
      // come out as \xHH.
      const unsigned char b = static_cast<unsigned char>(s[at]);
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    // The original bytes from at to pos are copied, so a printable character is never re-encoded.
    if (isPrintable(c)) {
      out.append(s.substr(at, pos - at));
    } else if (c < 0x80) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c < 0x10000) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 15];
    } else {
      out += "\\U";
      for (int shift = 28; shift >= 0; shift -= 4) out += hex[(c >> shift) & 15];
    }
  }
  out += '"';
  return out;
}

}  // namespace brindle::fileserver
