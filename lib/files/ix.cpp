#include "lib/files/ix.h"

#include <cstdio>
#include <cstring>

#include "lib/files/filesort.h"
#include "lib/files/fio.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"

namespace {

bool is_open(const IndexControl* ix) { return std::memcmp(ix->marker, "OPEN", 4) == 0; }

int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// One walk: the operation's name for its messages and a bound on the pages
// it may cross, so that a damaged index cannot make it loop.
struct Walk {
  IndexControl* ix;
  const char* op;
  long steps_left;

  int entry_size() const { return ix->key_length + 4; }
  const uint8_t* slot_key(int s) const { return ix->page + s * entry_size(); }
  int32_t slot_ptr(int s) const { return le32(ix->page + s * entry_size() + ix->key_length); }
  bool used(int s) const { return s >= 0 && s < ix->slots && slot_ptr(s) >= 0; }
  const uint8_t* trailer() const { return ix->page + ix->slots * entry_size(); }
  int32_t parent() const { return le32(trailer()); }
  int parent_slot() const { return trailer()[4]; }
  bool leaf() const { return trailer()[5] == 0; }
  int last_used() const {
    for (int s = ix->slots - 1; s >= 0; --s)
      if (used(s)) return s;
    return -1;
  }

  [[noreturn]] void corrupt() const { fs_fail(op, ix->name, "Index corrupt"); }

  void read_page(int32_t offset) {
    if (--steps_left < 0 || offset < 0 || offset + int64_t{ix->page_size} > ix->file_size)
      corrupt();
    if (plat_seek(ix->handle, offset, PLAT_SEEK_SET) != offset) {
      fs_fail("Read", ix->name, "Seek error");
    }
    long got = 0;
    while (got < ix->page_size) {
      const long r = plat_read(ix->handle, ix->page + got, static_cast<size_t>(ix->page_size - got));
      if (r < 0) {
        char msg[40];
        std::snprintf(msg, sizeof msg, "Read error %i", plat_file_errno(static_cast<int>(r)));
        fs_fail("Read", ix->name, msg);
      }
      if (r == 0) corrupt();
      got += r;
    }
    ix->page_offset = offset;
  }

  // Into the child of slot s of the page in the buffer; the child must name
  // this page and slot as its parent, and the root is never a child.
  void descend(int s) {
    const int32_t from = ix->page_offset;
    const int32_t child = slot_ptr(s);
    if (child <= 0) corrupt();
    read_page(child);
    if (parent() != from || parent_slot() != s) corrupt();
  }

  // Up to the parent; returns the slot of this page there, or -1 at the root.
  int ascend() {
    const int32_t from = ix->page_offset;
    const int32_t up = parent();
    if (up < 0 || from == 0) return -1;
    const int s = parent_slot();
    if (s >= ix->slots) corrupt();
    read_page(up);
    if (slot_ptr(s) != from) corrupt();
    return s;
  }

  int32_t take(int s) {
    ix->slot = static_cast<int16_t>(s);
    ix->pointer = slot_ptr(s);
    std::memcpy(ix->key, slot_key(s), ix->key_length);
    return ix->pointer;
  }

  int32_t none() {
    std::memset(ix->key, 0, ix->key_length);
    ix->pointer = -1;
    ix->page_offset = -1;
    ix->slot = -1;
    return -1;
  }

  // The first entry of the subtree of the page in the buffer. An empty root
  // is an empty index; an empty page below it cannot be.
  int32_t leftmost() {
    for (;;) {
      if (!used(0)) {
        if (ix->page_offset == 0) return none();
        corrupt();
      }
      if (leaf()) return take(0);
      descend(0);
    }
  }

  int32_t rightmost() {
    for (;;) {
      const int s = last_used();
      if (s < 0) {
        if (ix->page_offset == 0) return none();
        corrupt();
      }
      if (leaf()) return take(s);
      descend(s);
    }
  }

  int32_t next() {
    int s = ix->slot + 1;
    for (;;) {
      if (used(s)) {
        if (leaf()) return take(s);
        descend(s);
        return leftmost();
      }
      const int up = ascend();
      if (up < 0) return none();
      s = up + 1;
    }
  }

  int32_t prev() {
    int s = ix->slot - 1;
    for (;;) {
      if (used(s)) {
        if (leaf()) return take(s);
        descend(s);
        return rightmost();
      }
      const int up = ascend();
      if (up < 0) return none();
      s = up - 1;
    }
  }
};

bool start(IndexControl* ix, const char* op, Walk* w) {
  if (!ix || !is_open(ix)) fs_fail(op, "", "Index not open");
  w->ix = ix;
  w->op = op;
  // A seek or a step crosses each level at most three times, and a file of
  // n pages holds at most n levels.
  w->steps_left = 3 * (ix->file_size / ix->page_size) + 3;
  return true;
}

}  // namespace

void ix_open(const char* name, int16_t page_size, int16_t key_length, int16_t slots,
             IndexControl* ix) {
  constexpr const char* op = "ix_open";
  if (!name || !*name) fs_fail(op, "", "Index name not specified");
  if (page_size <= 15 || key_length < 1 || slots < 2 || slots > 255 ||
      long{slots} * (key_length + 4) > page_size - 6)
    fs_fail(op, name, "Invalid numeric parameters");
  if (is_open(ix)) fs_fail(op, name, "Index already open");
  const long bytes = long{page_size} + key_length;
  ix->page = static_cast<uint8_t*>(mem_alloc_far(static_cast<uint16_t>(bytes)));
  if (!ix->page) fs_fail(op, name, "Out of memory");
  std::memset(ix->page, 0, bytes);
  ix->page_size = page_size;
  ix->key_length = key_length;
  ix->slots = slots;
  ix->key = ix->page + page_size;
  ix->pointer = -1;
  ix->page_offset = -1;
  ix->slot = -1;
  std::snprintf(ix->name, sizeof ix->name, "%s", name);

  // Catalog files are read where they lie and never created.
  ix->handle = plat_open(name, PLAT_O_READ);
  if (ix->handle < 0) {
    const int e = ix->handle;
    mem_free_far(ix->page);
    ix->page = nullptr;
    if (plat_file_class(e) == PLAT_ERR_NOT_FOUND) fs_fail(op, name, "File not found");
    fio_fail_open(name, e);
  }
  ix->file_size = plat_size(ix->handle);
  if (ix->file_size < page_size) {
    plat_close(ix->handle);
    mem_free_far(ix->page);
    ix->page = nullptr;
    fs_fail(op, name, "File not found");
  }
  std::memcpy(ix->marker, "OPEN", 4);
}

int32_t ix_first(IndexControl* ix) {
  Walk w;
  start(ix, "ix_first", &w);
  w.read_page(0);
  return w.leftmost();
}

int32_t ix_last(IndexControl* ix) {
  Walk w;
  start(ix, "ix_last", &w);
  w.read_page(0);
  return w.rightmost();
}

int32_t ix_next(IndexControl* ix) {
  Walk w;
  start(ix, "ix_next", &w);
  if (ix->page_offset < 0) return -1;
  return w.next();
}

int32_t ix_prev(IndexControl* ix) {
  Walk w;
  start(ix, "ix_prev", &w);
  if (ix->page_offset < 0) return -1;
  return w.prev();
}

int32_t ix_seek(IndexControl* ix, const void* key) {
  Walk w;
  start(ix, "ix_last", &w);  // the seek reports under this name
  const uint8_t* k = static_cast<const uint8_t*>(key);
  w.read_page(0);
  for (;;) {
    int s = w.last_used();
    while (s >= 0 && std::memcmp(w.slot_key(s), k, ix->key_length) >= 0) --s;
    // No key below the sought one here: every entry of this subtree is at
    // or above it, and every entry before the subtree is below it.
    if (s < 0) return w.leftmost();
    if (w.leaf()) {
      ix->slot = static_cast<int16_t>(s);
      return w.next();
    }
    w.descend(s);
  }
}

void ix_close(IndexControl* ix) {
  if (!ix || !is_open(ix)) return;
  std::memset(ix->marker, 0, sizeof ix->marker);
  plat_close(ix->handle);
  ix->handle = -1;
  ix->page_size = ix->key_length = ix->slots = 0;
  mem_free_far(ix->page);
  ix->page = nullptr;
  ix->key = nullptr;
  ix->pointer = -1;
  ix->page_offset = -1;
  ix->slot = -1;
}
