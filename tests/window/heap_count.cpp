#include "heap_count.h"

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <fstream>

// glibc's own allocator under its exported second names; the replacements below count and pass
// every call on to it, so memory from either side can be freed by the other.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

constexpr int MaxThreads = 64;
constexpr int StackDepth = 12;
constexpr int CounterFrames = 2;  // Count and the replaced allocator that called it

struct ThreadSlot {
  std::atomic<int> Tid{0};
  std::atomic<long> Allocations{0};
};

struct Stack {
  void* Frames[StackDepth];
  int Depth;
};

std::atomic<bool> Counting{false};
ThreadSlot Threads[MaxThreads];
std::atomic<long> OtherThreads{0};  // allocations of threads beyond MaxThreads
std::atomic<long> LiveChange{0};
std::atomic<int> StacksTaken{0};
Stack Stacks[heap_count::RecordedStacks];

thread_local int OwnTid = 0;
thread_local bool InCounter = false;  // backtrace may allocate on its first use in a thread

void CountThread() {
  if (OwnTid == 0) OwnTid = static_cast<int>(gettid());
  for (ThreadSlot& slot : Threads) {
    int tid = slot.Tid.load();
    if (tid == 0 && slot.Tid.compare_exchange_strong(tid, OwnTid)) tid = OwnTid;
    if (tid == OwnTid) {
      slot.Allocations.fetch_add(1);
      return;
    }
  }
  OtherThreads.fetch_add(1);
}

// Called directly by each replaced allocator, so that the allocator's caller is always the same
// number of frames up. blockChange: +1 for a new block, -1 for a freed one, 0 for a resize.
[[gnu::noinline]] void Count(int blockChange) {
  if (!Counting.load(std::memory_order_relaxed) || InCounter) return;
  InCounter = true;
  LiveChange.fetch_add(blockChange);
  if (blockChange >= 0) {
    CountThread();
    const int taken = StacksTaken.fetch_add(1);
    if (taken < heap_count::RecordedStacks)
      Stacks[taken].Depth = backtrace(Stacks[taken].Frames, StackDepth);
  }
  InCounter = false;
}

std::string ThreadName(int tid) {
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  return std::getline(comm, name) ? name : "ended";
}

std::string LibraryOf(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "unknown";
  static const void* ownBase = [] {
    Dl_info own{};
    dladdr(reinterpret_cast<void*>(&Count), &own);
    return own.dli_fbase;
  }();
  if (info.dli_fbase == ownBase) return heap_count::OwnCode;
  const std::string path = info.dli_fname;
  return path.substr(path.rfind('/') + 1);
}

bool IsRuntime(const std::string& library) {
  return library.rfind("libc.so", 0) == 0 || library.rfind("libstdc++.so", 0) == 0;
}

std::string Caller(const Stack& stack) {
  for (int frame = CounterFrames; frame < stack.Depth; ++frame) {
    const std::string library = LibraryOf(stack.Frames[frame]);
    if (!IsRuntime(library)) return library;
  }
  return "C or C++ runtime";
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  Count(1);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  Count(1);
  return __libc_calloc(count, size);
}

// Resizing counts as an allocation (it may move the block); realloc(nullptr, n) makes a block
// and realloc(p, 0) frees one.
void* realloc(void* block, std::size_t size) {
  Count(block == nullptr ? 1 : size == 0 ? -1 : 0);
  return __libc_realloc(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  Count(block == nullptr ? 1 : bytes == 0 ? -1 : 0);
  return __libc_realloc(block, bytes);
}

void free(void* block) {
  if (block != nullptr) Count(-1);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  Count(1);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count(1);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  Count(1);
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

void* valloc(std::size_t size) {
  Count(1);
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) {
  Count(1);
  return __libc_pvalloc(size);
}

}  // extern "C"

namespace heap_count {

void Start() {
  // Loads the unwinder now, so that recording a caller later allocates nothing of its own.
  void* warmUp[1];
  backtrace(warmUp, 1);
  for (ThreadSlot& slot : Threads) {
    slot.Tid = 0;
    slot.Allocations = 0;
  }
  OtherThreads = 0;
  LiveChange = 0;
  StacksTaken = 0;
  Counting = true;
}

void Stop() { Counting = false; }

long Total() {
  long total = OtherThreads.load();
  for (const ThreadSlot& slot : Threads) total += slot.Allocations.load();
  return total;
}

long LiveBlockChange() { return LiveChange.load(); }

std::vector<ThreadCount> ByThread() {
  std::vector<ThreadCount> counts;
  for (const ThreadSlot& slot : Threads)
    if (slot.Allocations.load() > 0)
      counts.push_back({slot.Tid.load(), ThreadName(slot.Tid.load()), slot.Allocations.load()});
  if (OtherThreads.load() > 0) counts.push_back({0, "other threads", OtherThreads.load()});
  return counts;
}

std::map<std::string, long> ByCaller() {
  std::map<std::string, long> counts;
  const int taken = std::min(StacksTaken.load(), RecordedStacks);
  for (int i = 0; i < taken; ++i) ++counts[Caller(Stacks[i])];
  return counts;
}

}  // namespace heap_count
