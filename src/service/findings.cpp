/*
 * Turns the collected findings into the report of `check`: aligned text lines followed by a count
 * per level, or a JSON array whose strings are escaped one UTF-8 sequence at a time. It also gives
 * the subject wording shared by a share's findings, and a check that compares a generated file on
 * disk with its expected text. Every output keeps the order in which findings were added.
 */
#include "service/findings.h"

#include <algorithm>

#include "common/files.h"
#include "common/utf8.h"

namespace brindle::fileserver {

// Counts by exact string match, so a level other than "ok", "warn" or "fail" is counted only when
// asked for by that same word.
size_t Findings::count(const std::string& level) const {
  return static_cast<size_t>(std::count_if(all_.begin(), all_.end(), [&](const Finding& f) { return f.level == level; }));
}

std::string findingsText(const Findings& f) {
  std::string text;
  for (const Finding& line : f.all()) {
    // padRight widens the level to 4 and the subject to 20 characters, but a longer subject is
    // left whole, so that line's message starts further right.
    text += padRight(line.level, 4) + " " + padRight(line.subject, 20) + " " + line.message + "\n";
  }
  return text + "summary: " + std::to_string(f.count("ok")) + " ok, " + std::to_string(f.count("warn")) + " warn, " +
         std::to_string(f.failures()) + " fail\n";
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t pos = 0; pos < text.size();) {
    bool valid = true;
    const size_t start = pos;
    // decodeUtf8At moves pos past one sequence and clears valid when the bytes there are not
    // UTF-8; each such invalid step becomes one U+FFFD, so "\xff\xc3" gives two.
    const char32_t c = decodeUtf8At(text, pos, &valid);
    if (!valid) {
      appendUtf8(out, kReplacementChar);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      // Everything else, multi-byte characters included, is copied as its original bytes.
      out.append(text.substr(start, pos - start));
    }
  }
  return out + "\"";
}

}  // namespace

std::string findingsJson(const Findings& f) {
  std::string out = "[";
  // The first object follows "[" on a new line and each later one follows ",\n", so an empty list
  // prints "[\n]\n".
  const char* separator = "\n";
  for (const Finding& line : f.all()) {
    out += separator;
    separator = ",\n";
    out += "{\"level\":" + jsonString(line.level) + ",\"subject\":" + jsonString(line.subject) +
           ",\"message\":" + jsonString(line.message);
    // The four rights fields are written only when share is set; a finding added through passed,
    // warned or failed leaves it empty.
    if (!line.share.empty()) {
      out += ",\"share\":" + jsonString(line.share) + ",\"principal\":" + jsonString(line.principal) +
             ",\"configured\":" + jsonString(line.configured) + ",\"enforced\":" + jsonString(line.enforced);
    }
    out += "}";
  }
  return out + "\n]\n";
}

std::string shareSubject(const std::string& name) { return "share " + name; }

void checkFileContent(Findings& f, const std::string& path, const std::string& generated) {
  auto content = readFile(path);
  // An unreadable file is a failure carrying the read error, not a difference.
  if (!content) {
    f.failed("file " + path, content.error().message());
  } else if (*content != generated) {
    f.failed("file " + path, "differs from what the settings generate (apply writes it again)");
  } else {
    f.passed("file " + path, "as the settings generate");
  }
}

}  // namespace brindle::fileserver
