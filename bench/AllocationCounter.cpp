#include "bench/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// The C allocator's own entry points in glibc: the counting versions below hand every request on to them.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {
// One counter per thread (threads beyond the slots share them), each on a cache line of its own: a single
// shared counter made every allocation of a many-threaded benchmark (the backend's) fight over one line.
struct alignas(64) Slot {
    std::atomic<std::size_t> count{0};
};
constexpr unsigned SLOTS = 128;
Slot g_slots[SLOTS];
std::atomic<unsigned> g_nextSlot{0};
// A plain value, so the thread's copy needs no allocation to exist.
thread_local unsigned t_slot = SLOTS;

void Count() {
    if (t_slot == SLOTS) t_slot = g_nextSlot.fetch_add(1, std::memory_order_relaxed) % SLOTS;
    g_slots[t_slot].count.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace bench {
std::size_t AllocationCount() {
    std::size_t total = 0;
    for (const Slot& slot : g_slots)
        total += slot.count.load(std::memory_order_relaxed);
    return total;
}
}  // namespace bench

// Every heap allocation of the process goes through these, the libraries' (SDL, SQLite, Box2D, FreeType) as
// much as ours, so a figure of allocations per frame counts what a frame really asks of the heap.
extern "C" {
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}

// operator new takes its memory from malloc above, so it is counted there, once.
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
