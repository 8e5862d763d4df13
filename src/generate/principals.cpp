#include "generate/principals.h"

#include "store/patterns.h"

bool validPrincipal(std::string_view word) {
  if (word.starts_with('@')) word.remove_prefix(1);
  return principalName(word);
}
