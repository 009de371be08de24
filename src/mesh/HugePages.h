// Large buffers that a cut or an import writes once from end to end (a mesh of
// a million facets is a hundred megabytes): the system is asked to back them
// with huge pages, so that filling them takes a page fault per 2 MB, not per 4 KB.
#pragma once

#include <cstddef>

namespace HugePages {

// Advises huge pages for the whole 2 MB blocks within the `bytes` at `data`;
// does nothing for buffers under a few blocks, or where the system has none.
void advise(const void* data, size_t bytes);

} // namespace HugePages
