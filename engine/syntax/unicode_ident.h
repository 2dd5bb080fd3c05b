// Unicode classes the lexer needs beyond ASCII.
#pragma once

namespace kestrow {

// XID_Start / XID_Continue (Unicode 14), for code points of 0x80 and above.
bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

}  // namespace kestrow
