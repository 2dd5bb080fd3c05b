// Reading kestrow's byte formats in place: every view validates its bytes once, as the
// Rust runtime does, and then reads them without copying or allocating. FORMAT.md at
// the root of the repository describes the layouts.
#pragma once

#include "kestrow/bytes.hpp"
#include "kestrow/fixed.hpp"
#include "kestrow/index.hpp"
#include "kestrow/kest_map.hpp"
#include "kestrow/kest_slice.hpp"
#include "kestrow/multi_fields.hpp"
#include "kestrow/option.hpp"
#include "kestrow/stored_map.hpp"
#include "kestrow/traits.hpp"
#include "kestrow/utf8.hpp"
#include "kestrow/var_kest_slice.hpp"
