// The keys that close a view, the same in every view.
#pragma once

#include "terminal/keys.h"

namespace brindle::fileserver {

// Whether "q" closes the view or is a letter typed into it.
enum class LetterQ { closes, typed };

// Esc, Ctrl-C and F10 close every view, and so does the end of input (which
// reads as "q"); a typed "q" closes the views that take no text.
bool isClosingKey(const KeyRead& k, LetterQ q);

}  // namespace brindle::fileserver
