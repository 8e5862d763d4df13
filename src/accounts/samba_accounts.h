// Samba's accounts as Samba sees them: the flags and times that decide
// whether an account can log in, and the letter-case rules of its names.
// Samba's account database ignores letter case in names, and a login name
// is looked up as a system user in lower case first, then as typed.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

struct SambaAccountState {
  std::string name;  // the account's Unix user name as Samba keeps it
  bool disabled = false;         // flag D
  bool locked = false;           // flag L: locked after failed logins
  bool passwordExpired = false;  // "Password must change" has passed
  bool accountExpired = false;   // "Kickoff time" has passed
};

// `pdbedit -L -v` read at the time `now`.
std::vector<SambaAccountState> parseSambaAccounts(const std::string& verbose, std::time_t now);
// Runs `pdbedit -L -v`; an account database that cannot be read gives none.
std::vector<SambaAccountState> sambaAccountStates();

// Samba's account for a name: the one equal to it ignoring letter case.
std::optional<SambaAccountState> sambaAccountFor(const std::vector<SambaAccountState>& accounts,
                                                 const std::string& name);

// Why the account cannot log in over SMB, or nothing when it can.
std::optional<std::string> sambaLoginBlock(const SambaAccountState& account);
// Why a password would still be asked to change at the next login.
bool isSambaPasswordChangeRequired(const SambaAccountState& account);

// The system user Samba works as when `login` logs in: the name in lower
// case when such a user exists, else the name as typed.
std::string sambaLoginUser(const std::string& login, const std::vector<std::string>& systemUsers);

// Refuses a name for a new or newly enabled Samba account when Samba would
// take it for another account: an existing Samba account or another system
// user whose name differs from it only in letter case.
Status checkSambaName(const std::string& name, const std::vector<std::string>& sambaNames,
                      const std::vector<std::string>& systemUsers);

// Why a login as the system user `user` cannot reach the disk as that user
// over SMB: Samba logs the name in as another system user, or its account
// is blocked. Nothing when it can (or has no Samba account at all).
std::optional<std::string> sambaLoginRefusal(const std::string& user);

// The names of the system's users (getent passwd).
std::vector<std::string> systemUserNames();

}  // namespace brindle::fileserver
