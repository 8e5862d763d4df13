#include "generate/principals.h"

#include "store/patterns.h"

bool validPrincipal(std::string_view word) {
  if (word.starts_with('@')) word.remove_prefix(1);
  // Digits would reach setfacl as an id and Samba as a name.
  return principalName(word) && !numericId(word);
}
