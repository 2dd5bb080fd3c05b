/*
 * Writes a Text to a standard stream through its view.
 */
#include "syntax/text.h"

#include <ostream>

namespace kestrow {

std::ostream& operator<<(std::ostream& out, const Text& text) { return out << text.view(); }

}  // namespace kestrow
