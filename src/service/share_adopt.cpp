/*
 * Moves one share section out of smb.conf, or out of a file it includes, into the settings.
 * adoptShare collects every section of that name across smb.conf and its includes, and refuses
 * when there is none or more than one. adoptValues then maps the section's own parameters onto
 * share values and names each one the settings cannot hold. Only when nothing is refused and the
 * path and principals pass their checks are files changed. The share file is written first, then a
 * backup of the Samba file, then that file without the section. If the backup or the rewrite
 * fails, the share file is unlinked. The new share then goes into the list, and apply decides the
 * result.
 */
#include "service/share_adopt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "common/atomic_write.h"
#include "common/files.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "generate/smb_conf_sections.h"
#include "host/paths.h"
#include "store/patterns.h"
#include "store/setting_table.h"
#include "store/share_checks.h"
#include "store/share_commands.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kBackupInfix = ".brindle-adopt-";

// Samba compares parameter names without regard to case and white space.
std::string paramKey(std::string_view name) {
  std::string key;
  // For example, "Valid  Users" and "validusers" both give "validusers", so each spelling matches
  // one branch below.
  for (char c : asciiLower(name)) {
    if (c != ' ' && c != '\t') key.push_back(c);
  }
  return key;
}

// Only these three spellings count for each side, with case ignored. Anything else, such as
// "maybe", gives nullopt, and adoptValues turns that into a refusal.
std::optional<bool> sambaBool(std::string_view value) {
  const std::string v = asciiLower(value);
  if (v == "yes" || v == "true" || v == "1") return true;
  if (v == "no" || v == "false" || v == "0") return false;
  return std::nullopt;
}

// A user list's words: Samba separates them by commas and white space.
std::vector<std::string> listWords(std::string value) {
  // For example, "ann, bob +staff" becomes {"ann", "bob", "+staff"}.
  std::replace(value.begin(), value.end(), ',', ' ');
  return splitFields(value);
}

bool isListedIn(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The recycle parameters the settings generate; a different value would
// change where deleted files go.
constexpr std::pair<std::string_view, std::string_view> kRecycle[] = {
    {"recycle:repository", ".recycle/%U"}, {"recycle:keeptree", "yes"}, {"recycle:versions", "yes"}};

}  // namespace

// Parameters are read in order, and a repeated name keeps its last value. Refusals come in
// parameter order first, followed by those from the list checks after the loop.
AdoptPlan adoptValues(const std::vector<std::pair<std::string, std::string>>& params) {
  AdoptPlan plan;
  auto refuse = [&](const std::string& name, const std::string& value, std::string_view why) {
    plan.refused.push_back(name + " = " + value + " (" + std::string(why) + ")");
  };
  std::string path, comment;
  std::vector<std::string> valid, writers, readers;
  // These start at Samba's defaults, so a section that leaves out read only, guest ok or
  // browseable is treated as Samba treats it.
  bool readOnly = true, guest = false, browseable = true, recycle = false;
  for (const auto& [name, value] : params) {
    const std::string key = paramKey(name);
    if (key == "path" || key == "directory") {
      path = value;
    } else if (key == "comment") {
      comment = value;
    } else if (key == "validusers") {
      valid = listWords(value);
    } else if (key == "writelist") {
      writers = listWords(value);
    } else if (key == "readlist") {
      readers = listWords(value);
    } else if (key == "readonly" || key == "writeable" || key == "writable" || key == "writeok" || key == "guestok" ||
               key == "public" || key == "browseable" || key == "browsable" || key == "inheritacls" ||
               key == "available") {
      const auto b = sambaBool(value);
      if (!b) {
        refuse(name, value, "not a yes or no");
      } else if (key == "readonly") {
        readOnly = *b;
      } else if (key == "writeable" || key == "writable" || key == "writeok") {
        readOnly = !*b;
      } else if (key == "guestok" || key == "public") {
        guest = *b;
      } else if (key == "browseable" || key == "browsable") {
        browseable = *b;
      } else if (key == "available" && !*b) {
        refuse(name, value, "a share that is switched off");
      }
      // inherit acls: the settings always inherit the folder's entries.
    } else if (key == "createmask" || key == "createmode" || key == "directorymask" || key == "directorymode") {
      // The folder's entries decide new files' rights under the settings.
    } else if (key == "vfsobjects" || key == "vfsobject") {
      // The flag is reset so that the last vfs objects line decides. The first module other than
      // recycle refuses the whole value once and stops, so "recycle full_audit" gives one refusal.
      recycle = false;
      for (const std::string& module : listWords(value)) {
        if (module == "recycle") {
          recycle = true;
        } else {
          refuse(name, value, "vfs modules other than recycle");
          break;
        }
      }
    } else if (key.starts_with("recycle:")) {
      bool same = false;
      // A recycle parameter passes only when both name and value match one pair exactly. The value
      // comparison keeps case, so "recycle:keeptree = no" is refused.
      for (const auto& [k, v] : kRecycle) same = same || (key == k && value == v);
      if (!same) refuse(name, value, "the settings keep their own recycle bin");
    } else {
      refuse(name, value, "not kept by the settings");
    }
  }

  // Samba's users: "@g" and "+g" name a Unix group; "&g" a netgroup, "%S" a
  // substitution, which the settings do not name.
  for (std::vector<std::string>* list : {&valid, &writers, &readers}) {
    for (std::string& w : *list) {
      // "+staff" becomes "@staff", while "+&g" is left alone. Words such as "&net" or "%S" stay as
      // written and draw no refusal here.
      if (w.starts_with('+') && !w.starts_with("+&")) w = "@" + w.substr(1);
    }
  }
  std::vector<std::string> read, write;
  // On a guest share READ stays empty and the write list becomes WRITE. GUEST is set to "read"
  // below.
  if (guest) {
    if (!readOnly) refuse("guest ok", "yes", "guests could write; the settings let guests only read");
    if (!valid.empty()) refuse("valid users", joinWords(valid), "on a guest share");
    if (!readers.empty()) refuse("read list", joinWords(readers), "on a guest share");
    write = writers;
  } else {
    // The refusal carries an empty value, so its text reads "valid users =  (...)" with two
    // spaces.
    if (valid.empty()) refuse("valid users", "", "every account may connect; the settings name each user and group");
    for (const std::string& w : writers) {
      if (!isListedIn(valid, w)) refuse("write list", w, "not in valid users");
    }
    for (const std::string& r : readers) {
      if (!isListedIn(valid, r)) refuse("read list", r, "not in valid users");
      if (isListedIn(writers, r)) refuse("read list", r, "also in write list");
    }
    for (const std::string& v : valid) {
      // Read only with write list "ann" and valid users "ann bob @staff" gives WRITE "ann" and
      // READ "bob @staff". Writable with read list "bob" and valid users "ann bob" gives WRITE
      // "ann" and READ "bob". A writer missing from valid users is refused and never placed.
      const bool writes = readOnly ? isListedIn(writers, v) : !isListedIn(readers, v);
      (writes ? write : read).push_back(v);
    }
    // A reader that is a member of a writing group would write under Samba's
    // lists, which cannot be told without resolving the group.
    if (!readOnly && !readers.empty() &&
        std::any_of(write.begin(), write.end(), [](const std::string& w) { return w.starts_with('@'); })) {
      // With valid users "@staff bob", read only no and read list "bob", @staff lands in write.
      // bob may be a member of it, so the section is refused.
      refuse("read list", joinWords(readers), "beside a group with write access");
    }
  }
  // SMB, NFS and NFS_SQUASH take fixed values whatever the section says. Every other key is
  // derived above.
  plan.values = {{"PATH", path},
                 {"SMB", "yes"},
                 {"NFS", "no"},
                 {"GUEST", guest ? "read" : "no"},
                 {"BROWSEABLE", browseable ? "yes" : "no"},
                 {"READ", joinWords(read)},
                 {"WRITE", joinWords(write)},
                 {"RECYCLE", recycle ? "yes" : "no"},
                 {"NFS_SQUASH", "root"}};
  // COMMENT is left out entirely when the section gives none or an empty one.
  if (!comment.empty()) plan.values["COMMENT"] = comment;
  return plan;
}

namespace {

// One matching section, together with the whole text and the permission bits of the file it sits
// in. The file can then be backed up and rewritten with the same mode.
struct Found {
  std::string file;  // resolved
  std::string text;
  mode_t mode = 0644;
  SmbSection section;
};

std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  // When realpath fails, for example on a missing file, the name is kept as given. readFile then
  // reports that name.
  return ::realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
}

// The sections of that name in smb.conf and the files it includes that the
// module does not own, depth first as Samba reads them.
Status findShareSections(const std::string& path, const std::string& name, int depth, std::vector<Found>& found) {
  // smb.conf is depth 0, so at most nine levels of files are read before this fails.
  if (depth > 8) return fail("smb.conf includes too deep at " + path);
  const std::string file = resolved(path);
  auto text = readFile(file);
  if (!text) {
    // Only a missing include is passed over. A missing smb.conf, or any other read error, fails
    // the whole search.
    if (depth > 0 && text.error().is(ENOENT)) return ok();  // Samba skips a missing include
    return fail(text.error());
  }
  struct stat st;
  const mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  for (const SmbSection& sec : findSections(*text, name)) found.push_back({file, *text, mode, sec});
  for (const std::string& inc : includedFiles(*text)) {
    // Files the module owns and names holding a % substitution are not searched.
    if (inc == paths::kSambaGlobal || inc == paths::kSambaShares || inc.find('%') != std::string::npos) continue;
    if (auto st2 = findShareSections(inc, name, depth + 1, found); !st2) return st2;
  }
  return ok();
}

}  // namespace

Status adoptShare(fsSettings& s, const std::vector<std::string>& args, const ApplyStep& apply) {
  // Every check that needs no file runs before smb.conf is read.
  if (args.size() != 1) return fail("usage: brindle fileserver share-adopt <name>");
  const std::string& name = args[0];
  if (!shareName(name)) return fail("invalid share name");
  if (s.findShare(name) != nullptr) return fail("share " + quote(name) + " is already in the settings");
  if (auto st = checkShareNameFree(s, name); !st) return st;

  std::vector<Found> found;
  if (auto st = findShareSections(paths::kSmbConf, name, 0, found); !st) return st;
  if (found.empty()) return fail("no share " + quote(name) + " in smb.conf or the files it includes");
  if (found.size() > 1) {
    std::string where;
    // Each place is given as file and line, for example "/etc/samba/smb.conf:12,
    // /etc/samba/more.conf:3".
    for (const Found& f : found) where += (where.empty() ? "" : ", ") + f.file + ":" + std::to_string(f.section.line);
    return fail("share " + quote(name) + " is written more than once (" + where + "); join them by hand first");
  }
  const Found& at = found.front();
  const std::string source = "[" + name + "] in " + at.file + ":" + std::to_string(at.section.line);
  // An include inside the section is refused before adoptValues, so its parameters are never
  // looked at.
  if (at.section.hasInclude) return fail(source + " holds an include line; the settings cannot represent it");

  AdoptPlan plan = adoptValues(at.section.params);
  if (!plan.refused.empty()) {
    std::string msg = "cannot adopt " + source + ", the settings cannot represent:";
    for (const std::string& r : plan.refused) msg += "\n  " + r;
    return fail(msg);
  }
  // The checks of a new share: its path, then every principal.
  const std::string path = cleanPath(plan.values["PATH"]);
  if (plan.values["PATH"].empty()) return fail(source + " has no path");
  if (auto st = checkPathText(path); !st) return st;
  if (auto st = checkSharePath(path); !st) return st;
  struct stat st;
  // stat follows links, so the cleaned path must lead to an existing directory.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail("share path is not a directory");
  plan.values["PATH"] = path;
  // The parsed words are not used. Only a failure of checkPrincipals matters here.
  for (const char* key : {"READ", "WRITE"}) {
    auto words = checkPrincipals(plan.values[key]);
    if (!words) return fail(words.error());
  }
  // operator[] inserts an empty COMMENT when none was planned, and the erase below removes it
  // again.
  if (const std::string& c = plan.values["COMMENT"]; !isValidFieldValue(c) || c.ends_with('\\')) {
    return fail("cannot adopt " + source + ": its comment cannot be stored");
  }
  if (plan.values["COMMENT"].empty()) plan.values.erase("COMMENT");

  // The share file first, then the section goes (with a backup of the file
  // as it was); a failure there takes the share file back.
  share sh{name, plan.values};
  // If this write fails, nothing else has changed yet.
  if (auto w = writeFields(sharePath(name), shareKeys, sh.values); !w) return w;
  const std::string backup = at.file + std::string(kBackupInfix) + name + ".bak";
  // The backup is written before the rewrite, so a failed backup leaves the Samba file untouched.
  // Both writes keep the file's original mode.
  Status cut = writeFileAtomic(backup, at.text, at.mode, kSambaTempPrefix);
  if (cut) cut = writeFileAtomic(at.file, withoutSection(at.text, at.section), at.mode, kSambaTempPrefix);
  if (!cut) {
    (void)::unlink(sharePath(name).c_str());  // the settings stay as they were; the cut's error is the result
    return cut;
  }
  const std::string file = name + ".share";
  // The share goes before the first one whose "<name>.share" sorts after its own, so "docs" lands
  // ahead of "pub" and a sorted list stays sorted.
  auto pos = std::find_if(s.shares.begin(), s.shares.end(), [&](const share& o) { return file < o.name + ".share"; });
  s.shares.insert(pos, std::move(sh));
  // apply runs only after both files are written. Its status is the result, and nothing written
  // above is undone if it fails.
  return apply(s);
}

}  // namespace brindle::fileserver
