// Principals: the words of a share's READ and WRITE lists, a user name or
// "@" followed by a group name.
#pragma once

#include <string>
#include <string_view>

// Whether the word, with one leading "@" dropped, is an acceptable name
// (and not a numeric id).
bool validPrincipal(std::string_view word);
