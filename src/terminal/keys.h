// The key reader: turns the bytes of one key press on standard input into a
// short key string.
//
// A key string is one of: "" (no key within 120 ms); one byte below 0x80 other
// than ESC, as typed (Enter is "\r", Backspace "\x7f" or "\b", Ctrl-C "\x03");
// one UTF-8 character of 2 to 4 bytes, or as much of an incomplete one as
// arrived (a stray byte from 0x80 up comes alone); a key name ("up", "down",
// "left", "right", "home", "end", "f1", "f9", "f10"); any other escape
// sequence as received ("\033" alone is the Escape key); or "q" when standard
// input has ended or a read failed.
#pragma once

#include <string>
#include <string_view>

namespace brindle::fileserver {

struct KeyRead {
  std::string key;
  // Standard input has ended or a read failed; `key` is then "q". Views
  // where "q" is an ordinary letter tell the two apart by this flag.
  bool ended = false;
};

// How long readKey() waits for a key, and for each further byte of one key.
struct KeyWaits {
  int keyMs = 120;
  // Long enough for the bytes of one key press to arrive together, short
  // enough that a lone Escape feels immediate.
  int sequenceMs = 25;
};

// Waits at most 120 ms for a key and reads it. The bytes of an escape
// sequence or of a UTF-8 character are collected with at most 25 ms between
// them, at most 16 after the ESC; a byte that cannot continue a UTF-8
// character is kept for the next call. Tests may lengthen the waits.
KeyRead readKey(KeyWaits waits = {});
// The key string of readKey().
std::string key();

// The key name of a complete escape sequence, or the sequence unchanged.
std::string decodeKey(std::string_view seq);

}  // namespace brindle::fileserver
