#pragma once

// How the allocator treats large blocks, once per process, early in main().
// By default glibc maps every block over 128 KB on its own and hands freed
// memory at the heap's top back to the system, so each long answer (its bytes,
// its 100 KB texts) is taken from the system page by page and given back
// again, and the next one pays the same faults. Blocks up to 32 MB come from the
// heap instead, and up to 64 MB of freed memory is kept there for the next one.
void keepLargeBlocksForReuse();
