/*
 * Runs the interactive dialogs for accounts, shares and connections as a chain of native views:
 * pick from a list, type a value, confirm. After each step, an error from a view ends the dialog
 * with that error and a cancel ends it quietly with ok. Only a dialog that reaches its end hands
 * the gathered words to runAction as one argument list. The share dialog reads the current
 * settings to build its menus but changes nothing itself.
 */
#include "dialogs/dialog.h"

#include <optional>
#include <stop_token>

#include "common/quote.h"
#include "common/utf8.h"
#include "store/protocol_table.h"
#include "terminal/confirm_view.h"
#include "terminal/input_view.h"
#include "terminal/list_view.h"

namespace brindle::fileserver {

namespace {

// The views of the dialogs are never cancelled from outside.
const std::stop_token kNever;

// Takes a flat list of value, label, value, label; the count must be even, since the loop steps by
// two and reads both.
std::vector<choice> choices(std::initializer_list<std::string_view> pairs) {
  std::vector<choice> items;
  for (auto it = pairs.begin(); it != pairs.end(); it += 2) items.push_back({std::string(it[0]), std::string(it[1])});
  return items;
}

// What a view gives a dialog: a value; nothing when it was cancelled (or,
// for a setting, accepted unchanged), and the dialog then ends quietly; or
// the error of a view that failed, which ends the dialog with that error.
using Answer = Result<std::optional<std::string>>;

// Used only after a check found an error or no value: ok for a quiet end, the view's error
// otherwise.
Status ended(const Answer& answer) { return answer ? ok() : fail(answer.error()); }

Answer pick(std::string_view title, const std::vector<choice>& items) {
  auto r = nativeDialog(kNever, title, "", items, false);
  if (!r) return fail(r.error());
  if (!r->accepted) return std::nullopt;
  return r->value;
}

Answer ask(std::string_view title, std::string_view initial = "") {
  auto r = nativeInput(kNever, title, "", initial);
  if (!r) return fail(r.error());
  if (!r->accepted) return std::nullopt;
  return r->value;
}

// The new value of a stored setting: an untouched field must not rewrite the
// stored value in its cleaned, shown form.
Answer askChange(std::string_view title, std::string_view current) {
  auto r = nativeInput(kNever, title, "", current);
  if (!r) return fail(r.error());
  // An unchanged field counts as no answer, so the caller stops before running any action.
  if (!r->accepted || r->unchanged) return std::nullopt;
  return r->value;
}

// Yes, or nothing for no and for a cancel.
Answer confirm(std::string_view message) {
  auto r = nativeConfirm(kNever, "Please confirm", message);
  if (!r) return fail(r.error());
  if (!*r) return std::nullopt;
  return std::string("yes");
}

Status accountDialog(std::string_view name, const ModuleAction& runAction) {
  const bool users = name == "users";
  // Users and groups get different menus; the chosen value becomes part of the action's name.
  const auto action = users ? pick(name, choices({"add", "Add", "enable", "Enable Samba for an existing user", "passwd",
                                                  "Change Samba password", "remove", "Remove Samba access"}))
                            : pick(name, choices({"add", "Add", "remove", "Remove sharing group", "member",
                                                  "Change group membership"}));
  if (!action || !*action) return ended(action);
  const auto account = ask("Account name");
  if (!account || !*account) return ended(account);
  // The action word drops the last letter of the dialog name: users with add gives user-add,
  // groups with member gives group-member, followed by the account name.
  std::vector<std::string> args = {std::string(name.substr(0, name.size() - 1)) + "-" + **action, **account};
  // Membership changes append the direction and the user, giving group-member, the group, add or
  // remove, then the user.
  if (**action == "member") {
    const auto change = pick("Membership", choices({"add", "Add user", "remove", "Remove user"}));
    if (!change || !*change) return ended(change);
    const auto user = ask("User name");
    if (!user || !*user) return ended(user);
    args.push_back(**change);
    args.push_back(**user);
  }
  // Only removals ask for confirmation; a no ends the dialog without running anything.
  if (**action == "remove") {
    const auto yes = confirm("Remove access for " + **account + "?");
    if (!yes || !*yes) return ended(yes);
  }
  return runAction(args);
}

Status sharesDialog(const fsSettings& s, const ModuleAction& runAction) {
  // The first item, +, leads to adding a share; every other item's value is a share name, labelled
  // with its PATH.
  std::vector<choice> items = {{"+", "Add a share"}};
  for (const share& sh : s.shares) items.push_back({sh.name, sh.value("PATH")});
  const auto selected = pick("Shares", items);
  if (!selected || !*selected) return ended(selected);

  if (**selected == "+") {
    const auto name = ask("Share name");
    if (!name || !*name) return ended(name);
    // The path field starts filled in from the share name, so accepting it as is gives /srv/share/
    // plus that name.
    const auto path = ask("Absolute path", "/srv/share/" + **name);
    if (!path || !*path) return ended(path);
    const auto protocol = pick("Protocol", choices({"both", "Samba and NFS", kSamba.word, kSamba.label, kNfs.word, kNfs.label}));
    if (!protocol || !*protocol) return ended(protocol);
    return runAction({"share-add", **name, **path, **protocol});
  }

  // Looked up again by the picked name; no match fails with that name quoted.
  const share* sh = s.findShare(**selected);
  if (sh == nullptr) return fail("unknown share " + quote(**selected));
  std::vector<choice> menu = {{"remove", "Remove this share"}};
  // Path-kind settings are left out of the menu; each other row shows its current value or
  // (empty).
  for (const ShareSetting& row : kShareSettings) {
    if (row.kind == ShareKind::Path) continue;
    const std::string& current = sh->value(row.key);
    menu.push_back({std::string(row.id), current.empty() ? "(empty)" : current});
  }
  const auto key = pick("Share: " + sh->name, menu);
  if (!key || !*key) return ended(key);
  if (**key == "remove") {
    const auto yes = confirm("Remove the share " + sh->name + "? The folder and its files remain.");
    if (!yes || !*yes) return ended(yes);
    return runAction({"share-remove", sh->name});
  }
  // The menu carries the setting's id; its current value is fetched under normaliseKey of that id
  // and offered for editing.
  const auto value = askChange("Set " + **key, sh->value(normaliseKey(**key)));
  if (!value || !*value) return ended(value);
  // The action gets share, the share name, set, the setting id and the new value.
  return runAction({"share", sh->name, "set", **key, **value});
}

Status connectionsDialog(const TextReport& connections) {
  const std::string text = connections();
  // The report is run once, and an empty one shows a fixed line instead.
  return textDialog(kNever, "Connections", text.empty() ? "No connections" : text);
}

}  // namespace

Status dialog(const fsSettings& s, std::string_view name, const ModuleAction& runAction,
                 const TextReport& connections) {
  // Picks the dialog by name; any other name fails with the name quoted.
  if (name == "users" || name == "groups") return accountDialog(name, runAction);
  if (name == "shares") return sharesDialog(s, runAction);
  if (name == "connections") return connectionsDialog(connections);
  return fail("unknown dialog " + quote(name));
}

}  // namespace brindle::fileserver
