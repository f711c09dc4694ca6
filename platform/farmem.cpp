// Far blocks from the heap, capped by QOB_FAR_LIMIT so that the "no memory"
// paths can be reached.
#include <cstddef>
#include <cstdlib>

#include "platform/plat_internal.h"

namespace {

// Hands out malloc'ed blocks behind a header that remembers the requested size, so that freeing
// takes the same amount off a running total. The limit is read afresh on each allocation.
size_t g_in_use = 0;

// The alignment keeps h + 1 fit for any ordinary type.
struct alignas(std::max_align_t) BlockHeader {
  size_t bytes;
};

size_t far_limit() {
  const char* v = std::getenv("QOB_FAR_LIMIT");
  if (!v || !*v) return static_cast<size_t>(-1);
  char* end = nullptr;
  unsigned long long n = std::strtoull(v, &end, 10);
  if (*end != 0) return static_cast<size_t>(-1);
  return static_cast<size_t>(n);
}

}  // namespace

void* plat_far_alloc(size_t bytes) {
  const size_t limit = far_limit();
  // Subtracting avoids a sum that could wrap: with limit 1000 and 600 in use, 401 fails because
  // 600 > 599.
  if (bytes > limit || g_in_use > limit - bytes) return nullptr;
  if (bytes > static_cast<size_t>(-1) - sizeof(BlockHeader)) return nullptr;
  void* raw = std::malloc(sizeof(BlockHeader) + bytes);
  if (!raw) return nullptr;
  BlockHeader* h = static_cast<BlockHeader*>(raw);
  h->bytes = bytes;
  g_in_use += bytes;
  return h + 1;
}

void plat_far_free(void* block) {
  if (!block) return;
  BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
  g_in_use -= h->bytes;
  std::free(h);
}
