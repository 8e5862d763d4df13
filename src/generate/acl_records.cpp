/*
 * Keeps the records file of what each share's last permission pass was made from, and derives a
 * folder's identity string for those records. The file is the generated header, a format line,
 * then one tab-separated line per share: name, escaped folder, inputs. Any flaw in the file drops
 * every record, and a failed write removes the file.
 */
#include "generate/acl_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/fd.h"
#include "common/files.h"
#include "common/lines.h"
#include "generate/generated_header.h"
#include "store/field_file.h"

namespace brindle::fileserver {

namespace {

// Changes whenever the meaning of a record changes; older files are ignored.
constexpr std::string_view kFormat = "acl-records 2\n";

// A folder name may hold any byte but NUL: control characters, spaces and
// "%" are written as %XX so that a record stays one line of three fields.
std::string escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Tab and newline fall at or below space, so they are escaped too: a tab becomes %09, a
    // percent sign %25.
    if (c <= ' ' || c == '%' || c == 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string unescape(std::string_view text) {
  // Reads only the uppercase digits that escape writes.
  auto hex = [](char c) { return c >= 'A' ? c - 'A' + 10 : c - '0'; };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(hex(text[i + 1]) << 4 | hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string hex(const unsigned char* bytes, size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::optional<std::string> folderIdentity(const std::string& folder) {
  // O_PATH needs no read permission on the folder; O_DIRECTORY fails on anything that is not a
  // folder.
  Fd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct statx sx;
  // The empty name with AT_EMPTY_PATH asks about the descriptor itself; btime is used only when
  // stx_mask reports it.
  if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) return std::nullopt;
  std::string id = std::to_string(sx.stx_dev_major) + ":" + std::to_string(sx.stx_dev_minor) + ":" +
                   std::to_string(sx.stx_ino);
  const bool born = (sx.stx_mask & STATX_BTIME) != 0;
  if (born) id += " born " + std::to_string(sx.stx_btime.tv_sec) + "." + std::to_string(sx.stx_btime.tv_nsec);
  struct statfs fs;
  if (::fstatfs(fd.get(), &fs) == 0) {
    id += " fs " + hex(reinterpret_cast<const unsigned char*>(&fs.f_fsid), sizeof fs.f_fsid);
  }
  struct {
    file_handle head;
    unsigned char bytes[MAX_HANDLE_SZ];
  } handle{};
  // handle_bytes tells the kernel how much room there is; on success it holds the size used, which
  // is what gets hexed.
  handle.head.handle_bytes = MAX_HANDLE_SZ;
  int mountId = 0;
  const bool handled = ::name_to_handle_at(fd.get(), "", &handle.head, &mountId, AT_EMPTY_PATH) == 0;
  if (handled) {
    id += " handle " + std::to_string(handle.head.handle_type) + ":" +
          hex(handle.head.f_handle, handle.head.handle_bytes);
  }
  if (!born && !handled) return std::nullopt;
  return id;
}

AclRecords readAclRecords(const std::string& file) {
  AclRecords records;
  auto text = readFile(file);
  if (!text || !text->starts_with(std::string(kGeneratedHeader) + std::string(kFormat))) return records;
  const std::string_view rest = std::string_view(*text).substr(kGeneratedHeader.size() + kFormat.size());
  if (!rest.empty() && !rest.ends_with('\n')) return records;  // cut short: trust nothing
  for (const std::string& line : splitLines(rest)) {
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    // A line without two tabs empties the whole result, not just that line.
    if (tab2 == std::string::npos) return {};
    // A later line for the same name replaces an earlier one; the inputs field keeps any further
    // tabs.
    records[line.substr(0, tab1)] = AclRecord{unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)), line.substr(tab2 + 1)};
  }
  return records;
}

std::string formatAclRecords(const AclRecords& records) {
  std::string out(kGeneratedHeader);
  out += kFormat;
  // The map iterates in name order, so equal records always give equal text for writeAclRecords to
  // compare.
  for (const auto& [name, record] : records) {
    out += name + "\t" + escape(record.folder) + "\t" + record.inputs + "\n";
  }
  return out;
}

Status writeAclRecords(const std::string& file, const AclRecords& records) {
  const std::string text = formatAclRecords(records);
  if (auto old = readFile(file); old && *old == text) return ok();
  auto st = writeGenerated(file, text);
  // A file that is already gone counts as removed; only when removal also fails is the write error
  // extended, otherwise the write error alone is returned.
  if (!st && ::unlink(file.c_str()) != 0 && errno != ENOENT) {
    return fail(Error::wrap("", st.error(), "; the old records could not be removed either"));
  }
  return st;
}

}  // namespace brindle::fileserver
