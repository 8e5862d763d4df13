#include "store/setting_table.h"

#include <algorithm>

#include "common/network.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "store/patterns.h"
#include "store/settings.h"

namespace brindle::fileserver {

namespace {

// Whether `value` is one of the fields of `list` cut at `sep`, each ending
// at `end` (or at the next separator).
bool isListed(std::string_view list, char sep, char end, std::string_view value) {
  while (true) {
    const size_t next = list.find(sep);
    std::string_view item = list.substr(0, next);
    item = item.substr(0, item.find(end));
    if (item == value) return true;
    if (next == std::string_view::npos) return false;
    list.remove_prefix(next + 1);
  }
}

}  // namespace

Error invalidValue(std::string_view typed) { return Error("invalid value for " + std::string(typed)); }

// Samba upper-cases the workgroup; it is stored as Samba shows it.
Result<std::string> checkWorkgroup(const std::string& value, std::string_view typed) {
  if (!netBIOS(value)) return fail(invalidValue(typed));
  return asciiUpper(value);
}

Result<std::string> checkServerName(const std::string& value, std::string_view typed) {
  if (value.size() > kMaxServerName) {
    return fail("server name " + quote(value) + " is longer than 15 characters, the limit of a NetBIOS name");
  }
  if (!serverName(value)) return fail(invalidValue(typed));
  return value;
}

// "local", "any", or networks and addresses. The first word that is neither
// ends the check with its own message.
Result<std::string> checkAccess(const std::string& value, std::string_view typed) {
  if (value != "local" && value != "any") {
    for (const std::string& word : splitFields(value)) {
      if (!validNetwork(word)) return fail("invalid access network " + quote(word));
    }
  }
  if (trimSpace(value).empty()) return fail(invalidValue(typed));
  return value;
}

// Samba reads the number with an optional unit; a bare number would be
// bytes, which nobody means for a backup disk, so the unit is required.
Status checkBackupSize(std::string_view value) {
  if (value.empty()) return ok();
  const std::string_view digits = value.substr(0, value.size() - 1);
  const bool number = !digits.empty() && digits.size() <= 12 && digits.front() != '0' &&
                      digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (number && std::string_view("KMGTP").find(value.back()) != std::string_view::npos) return ok();
  return fail("invalid Time Machine size " + quote(value) +
              ": a whole number followed by K, M, G, T or P (such as 500G), or empty for no limit");
}

std::string defaultServerName() {
  const std::string host = hostName();
  return host.substr(0, std::min(host.find('.'), kMaxServerName));
}

const GlobalSetting* findGlobalSetting(std::string_view key) {
  for (const GlobalSetting& row : kGlobalSettings) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

const ShareSetting* findShareSetting(std::string_view key) {
  for (const ShareSetting& row : kShareSettings) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

bool isOffered(std::string_view choices, std::string_view value) {
  return !choices.empty() && isListed(choices, '\n', '\t', value);
}

bool isAllowedValue(std::string_view allowed, std::string_view value) { return isListed(allowed, '|', '|', value); }

std::string effectiveValue(const GlobalSetting& row, const std::string& stored) {
  // A chosen value counts only when it is one of the choices, compared
  // exactly; anything else stands for the default.
  if (row.kind == SettingKind::Choice && row.check == nullptr) {
    return isOffered(row.choices, stored) ? stored : std::string(row.defaultValue);
  }
  if (!stored.empty()) return stored;
  return row.computedDefault != nullptr ? row.computedDefault() : std::string(row.defaultValue);
}

}  // namespace brindle::fileserver
