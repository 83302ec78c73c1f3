#include "core/memory_policy.h"

#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t kStartUpHeap = size_t(1) << 20;

void takeStartUpHeap() {
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Below the mmap threshold the block is the heap's top; freed, it stays there
    // (under the trim threshold) for the allocations that follow.
    void *block = std::malloc(kStartUpHeap);
    if (!block) return;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(block) + kStartUpHeap) & ~(page - 1);
    // Kernels before 5.14 refuse the advice: the pages then come as they are written.
    if (to > from) (void)madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    std::free(block);
#endif
}

} // namespace

void setMemoryPolicy() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    takeStartUpHeap();
}
