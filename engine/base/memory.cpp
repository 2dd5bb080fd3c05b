/*
 * Ends the process with a line on stderr when an allocation fails, so callers need no recovery
 * path.
 */
#include <stdio.h>
#include <stdlib.h>

#include "base/move.h"

namespace kestrow {

void out_of_memory() {
    fputs("kestrow engine: out of memory\n", stderr);
    abort();
}

}  // namespace kestrow
