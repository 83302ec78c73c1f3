#pragma once

// How the allocator takes memory, once per process, first in main().
//
// Large blocks: by default glibc maps every block over 128 KB on its own and hands
// freed memory at the heap's top back to the system, so each long answer (its bytes,
// its 100 KB texts) is taken from the system page by page and given back again, and
// the next one pays the same faults. Blocks up to 32 MB come from the heap instead,
// and up to 64 MB of freed memory is kept there for the next one.
//
// Start-up: the first 1 MB of heap, about what the first screen's widgets fill
// before it is drawn, is taken from the system in one step instead of a fault at
// each page first written; on a virtual machine a fault costs several
// microseconds. No more: the window's own image comes after it, and is not on
// the heap on every platform.
void setMemoryPolicy();
