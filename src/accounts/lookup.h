// Looks users and groups up through getent (so every name service counts),
// each answer asked once per run.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brindle::fileserver {

struct UserAccount {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;  // primary group
};

struct GroupAccount {
  std::string name;
  gid_t gid = 0;
  std::vector<std::string> members;  // supplementary members as listed
};

class AccountLookup {
 public:
  // By name, or by number when the text is a number.
  std::optional<UserAccount> user(const std::string& nameOrId);
  std::optional<GroupAccount> group(const std::string& nameOrId);
  // The user's primary group first, then the supplementary groups.
  std::vector<gid_t> groupIds(const UserAccount& u);
  std::string userName(uid_t uid);   // the name, or the number as text
  std::string groupName(gid_t gid);  // the name, or the number as text

 private:
  std::map<std::string, std::optional<UserAccount>> users_;
  std::map<std::string, std::optional<GroupAccount>> groups_;
  std::map<std::string, std::vector<gid_t>> memberships_;
};

}  // namespace brindle::fileserver
