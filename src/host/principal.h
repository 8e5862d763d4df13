// Principals: the words of a share's READ and WRITE lists, a user name or
// "@" followed by a group name.
#pragma once

#include <string>
#include <string_view>

namespace brindle::fileserver {

struct Principal {
  bool group = false;
  std::string name;  // without the "@"

  // The word as the lists hold it.
  std::string word() const { return group ? "@" + name : name; }
  // The getent database that knows it: "group" or "passwd".
  std::string_view database() const { return group ? "group" : "passwd"; }
  // "group" or "user", for messages.
  std::string_view kind() const { return group ? "group" : "user"; }
};

// One leading "@" makes the word a group; the name is not checked.
Principal principal(std::string_view word);
// A word of one of Samba's own user lists ("valid users", "write list"...),
// where "+" and "&" mark a group as well as "@".
Principal sambaListPrincipal(std::string_view word);

// Whether getent knows the user or group (by name, or by number for digits).
bool hasAccount(const Principal& p);

}  // namespace brindle::fileserver
