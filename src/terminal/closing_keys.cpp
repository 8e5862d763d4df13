/*
 * End of input always closes, "q" only when the view allows it, plus three fixed keys.
 */
#include "terminal/closing_keys.h"

namespace brindle::fileserver {

bool isClosingKey(const KeyRead& k, LetterQ q) {
  if (k.ended) return true;
  if (k.key == "q") return q == LetterQ::closes;
  return k.key == "\033" || k.key == "\x03" || k.key == "f10";
}

}  // namespace brindle::fileserver
