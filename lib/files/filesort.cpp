/*
 * Sorts a file of fixed-length records with an external merge sort. Records are read in chunks,
 * and their keys are turned into byte strings that order by plain unsigned comparison; each sorted
 * chunk goes to a pair of temporary files, one of entries and one of keys, kept in step. Groups of
 * runs are then merged level by level until one merge can write straight into the output. Equal
 * keys keep their input order throughout. The second half holds the file and parameter helpers
 * that Fileselect uses as well; they report failures through fs_fail, which callers rely on not to
 * return.
 */
#include "lib/files/filesort.h"

#include <cstdio>
#include <cstring>

#include "lib/files/fio.h"
#include "lib/screen/screen.h"

namespace {

constexpr const char* kOp = "Filesort";
constexpr long kAreaBudget = 65024;  // bytes per work area
// Half the area budget, since the reference tables use two bytes per record: 32512 references fill
// 65024 bytes, and an index still fits 16 bits.
constexpr long kMaxRun = 32512;
constexpr int kMaxKeys = 9;
constexpr int kMaxFanIn = 16;

enum KeyType {
  KT_NONE, KT_CSS, KT_CIS, KT_UI, KT_SI, KT_IEEE, KT_MBF,
};

struct KeyField {
  int pos;
  int size;
  KeyType type;
  bool descending;
};

// The names point into the field array of Filesort. An entry is what ends up in the output: the
// whole record, or with the options the record number, the raw key bytes or both.
struct SortSpec {
  const char* in;  // without '*'
  bool in_shared;
  const char* out;
  bool out_shared;
  // Room for a full field, an added backslash and the NUL.
  char tempdir[FS_FIELD_MAX + 2];
  int reclen;
  long header;
  bool opt_r, opt_k, r_first;
  KeyField key[kMaxKeys];
  int nkeys;
  int keylen;    // lead byte + transformed fields
  int rawlen;    // untransformed key bytes
  int entrylen;
};

// Matches the whole name in either case; a trailing R means descending. An empty name is valid and
// gives the type that does not influence the order.
bool type_from_name(const char* name, KeyType* type, bool* desc) {
  static const struct {
    const char* name;
    KeyType type;
    bool desc;
  } names[] = {
      {"", KT_NONE, false},      {"CSS", KT_CSS, false},   {"CIS", KT_CIS, false},
      {"UI", KT_UI, false},      {"SI", KT_SI, false},     {"IEEE", KT_IEEE, false},
      {"MBF", KT_MBF, false},    {"CSSR", KT_CSS, true},   {"CISR", KT_CIS, true},
      {"UIR", KT_UI, true},      {"SIR", KT_SI, true},     {"IEEER", KT_IEEE, true},
      {"MBFR", KT_MBF, true},
  };
  for (const auto& n : names) {
    size_t i = 0;
    for (; n.name[i] && name[i]; ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != n.name[i]) break;
    }
    if (n.name[i] == 0 && name[i] == 0) {
      *type = n.type;
      *desc = n.desc;
      return true;
    }
  }
  return false;
}

// Copies the text up to the next comma (or the end) into out, trimmed and
// cut to FS_FIELD_MAX; returns the position after the comma, or nullptr when
// no comma followed.
const char* next_token(const char* p, char* out) {
  const char* comma = std::strchr(p, ',');
  const size_t len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
  fs_copy_trimmed(out, p, len);
  return comma ? comma + 1 : nullptr;
}

void parse_keys(SortSpec* s, const char* keys) {
  s->nkeys = 0;
  const char* p = keys ? keys : "";
  char tok[FS_FIELD_MAX + 1];
  while (p && s->nkeys < kMaxKeys) {
    p = next_token(p, tok);
    if (!p) break;  // a position without a comma ends the keys
    KeyField k{};
    k.pos = static_cast<int>(fs_decimal(tok));
    char size_tok[FS_FIELD_MAX + 1];
    // Stays empty when the text ends after the size, which selects the type without ordering
    // effect.
    char type_tok[FS_FIELD_MAX + 1] = "";
    p = next_token(p, size_tok);
    if (p) p = next_token(p, type_tok);
    const long size = fs_decimal(size_tok);
    if (k.pos < 0 || k.pos >= s->reclen) fs_fail(kOp, s->in, "Invalid field position in sort");
    // Keeps the field inside the record, so transform and build_entry can read it unchecked: at
    // position 10 of a 16-byte record, size may be at most 6.
    if (size <= 0 || size > s->reclen - k.pos) fs_fail(kOp, s->in, "Invalid field size in sort");
    k.size = static_cast<int>(size);
    if (!type_from_name(type_tok, &k.type, &k.descending))
      fs_fail(kOp, s->in, "Invalid field type in sort");
    s->key[s->nkeys++] = k;
  }
}

// Transforms one field into its key bytes, so that keys order as unsigned
// byte strings.
void transform(const KeyField& k, const uint8_t* f, uint8_t* out) {
  const int n = k.size;
  switch (k.type) {
    case KT_NONE:
      // Constant bytes make the field equal in all records. It still counts in the key length and
      // is still copied out when raw keys are requested.
      std::memset(out, 0, n);
      break;
    case KT_CSS:
      std::memcpy(out, f, n);
      break;
    case KT_CIS:
      for (int i = 0; i < n; ++i) out[i] = (f[i] >= 'a' && f[i] <= 'z') ? f[i] - 32 : f[i];
      break;
    case KT_UI:
    case KT_SI:
    case KT_IEEE:
      // These numbers are stored with the lowest byte first; reversing puts the most significant
      // byte where the comparison starts.
      for (int i = 0; i < n; ++i) out[i] = f[n - 1 - i];
      if (k.type == KT_SI) {
        // Flipping the sign bit moves negative numbers below positive ones: in two bytes, -1
        // becomes 7F FF and 1 becomes 80 01.
        out[0] ^= 0x80;
      } else if (k.type == KT_IEEE) {
        // Negative values are inverted whole, so a larger magnitude sorts lower; others just get
        // the top bit set. In four bytes, -2.0 gives 3F FF FF FF, -1.0 gives 40 7F FF FF and 1.0
        // gives BF 80 00 00.
        if (f[n - 1] & 0x80) {
          for (int i = 0; i < n; ++i) out[i] ^= 0xFF;
        } else {
          out[0] ^= 0x80;
        }
      }
      break;
    case KT_MBF:
      // A single byte has no separate sign byte, and reading one would reach in front of the
      // field, so such fields all compare equal.
      if (n == 1) {
        out[0] = 0;
        break;
      } else {
        const uint8_t sm = f[n - 2];  // sign and high mantissa
        const uint8_t ex = f[n - 1];  // exponent
        // Rearranged to sign, exponent, mantissa, so the same sign treatment as for IEEE works.
        // The four bytes 00 00 00 81, which are 1.0, become 40 80 00 00 and then C0 80 00 00.
        out[0] = static_cast<uint8_t>((sm & 0x80) | (ex >> 1));
        out[1] = static_cast<uint8_t>(((ex & 1) << 7) | (sm & 0x7F));
        for (int i = 2; i < n; ++i) out[i] = f[n - 1 - i];
        if (sm & 0x80) {
          for (int i = 0; i < n; ++i) out[i] ^= 0xFF;
        } else {
          out[0] ^= 0x80;
        }
      }
      break;
  }
  // Must come after the type's own transformation: inverting the finished bytes reverses their
  // order, whatever the type.
  if (k.descending)
    for (int i = 0; i < n; ++i) out[i] ^= 0xFF;
}

void put_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Fills exactly keylen bytes of key and entrylen bytes of entry, so the caller can lay both out as
// plain arrays.
void build_entry(const SortSpec& s, const uint8_t* rec, uint32_t recno, uint8_t* entry,
                 uint8_t* key) {
  key[0] = 0;
  uint8_t* kp = key + 1;
  for (int i = 0; i < s.nkeys; ++i) {
    transform(s.key[i], rec + s.key[i].pos, kp);
    kp += s.key[i].size;
  }
  if (!s.opt_r && !s.opt_k) {
    std::memcpy(entry, rec, s.reclen);
    return;
  }
  uint8_t* ep = entry;
  // The order of the option letters decides the layout. With a 3-byte key, "RK" gives four bytes
  // of record number and then the key, and "KR" gives the key first; both entries have 7 bytes.
  if (s.opt_r && s.r_first) {
    put_le32(ep, recno);
    ep += 4;
  }
  if (s.opt_k) {
    for (int i = 0; i < s.nkeys; ++i) {
      // The bytes go out as they stand in the record; the transformed form serves comparison only.
      std::memcpy(ep, rec + s.key[i].pos, s.key[i].size);
      ep += s.key[i].size;
    }
  }
  if (s.opt_r && !s.r_first) put_le32(ep, recno);
}

// Compares two keys as unsigned byte strings, eight bytes at a time. The
// lead byte is 0 in every key and is skipped.
inline int key_compare(const uint8_t* a, const uint8_t* b, int kl) {
  ++a;
  ++b;
  int n = kl - 1;
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    uint64_t x, y;
    // The copy allows unaligned addresses, as keys may start anywhere in the area. Swapping the
    // bytes makes the first one the most significant, so comparing integers orders like comparing
    // byte strings.
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; n > 0; --n, ++a, ++b)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}

void run_name(char* buf, size_t size, const SortSpec& s, char kind, int run, int level) {
  // Kind F, run 12 and level 1 give $$$F0012.001. The names depend on nothing else, so two sorts
  // running in the same temporary directory would use the same files.
  std::snprintf(buf, size, "%s$$$%c%4.4i.%3.3i", s.tempdir, kind, run, level);
}

// Stable merge sort of the references idx[0..n) by their keys; tmp is a
// second table of n references. Gives the same order as inserting each
// record after every record whose key is not greater.
void sort_refs(uint16_t* idx, uint16_t* tmp, int n, const uint8_t* keys, int kl) {
  const auto less = [keys, kl](uint16_t a, uint16_t b) {
    return key_compare(keys + static_cast<size_t>(a) * kl, keys + static_cast<size_t>(b) * kl,
                       kl) < 0;
  };
  constexpr int kBlock = 16;
  // Blocks of 16 are first sorted by insertion; the passes below then merge blocks of doubling
  // width.
  for (int lo = 0; lo < n; lo += kBlock) {
    const int hi = lo + kBlock < n ? lo + kBlock : n;
    for (int i = lo + 1; i < hi; ++i) {
      const uint16_t v = idx[i];
      int j = i;
      // Strictly less, so a reference stops behind an equal key and equal records keep their
      // order.
      while (j > lo && less(v, idx[j - 1])) {
        idx[j] = idx[j - 1];
        --j;
      }
      idx[j] = v;
    }
  }
  uint16_t* src = idx;
  uint16_t* dst = tmp;
  for (int width = kBlock; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      // Both bounds are clipped to n. When mid equals hi there is no right block, and the test
      // below must not read src[mid], which may lie past the end.
      const int mid = lo + width < n ? lo + width : n;
      const int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int a = lo, b = mid, o = lo;
      if (mid < hi && !less(src[mid], src[mid - 1])) {
        // Already in order: copy the pair of blocks as it is.
        std::memcpy(dst + lo, src + lo, sizeof(uint16_t) * (hi - lo));
        continue;
      }
      while (a < mid && b < hi) dst[o++] = less(src[b], src[a]) ? src[b++] : src[a++];
      while (a < mid) dst[o++] = src[a++];
      while (b < hi) dst[o++] = src[b++];
    }
    // The tables swap roles after each pass, so the latest result is always in src.
    uint16_t* t = src;
    src = dst;
    dst = t;
  }
  // An odd number of passes ends in tmp: 20 references take one pass and are copied back, while 40
  // take two and are already in place.
  if (src != idx) std::memcpy(idx, src, sizeof(uint16_t) * n);
}

// Work areas from far memory, each below 64 KB.
struct Areas {
  // Enough for the larger user, a merge with two output areas and 16 pairs of input areas. get
  // does not check the limit, so a higher fan-in must come with a bigger array.
  void* block[2 + 2 * kMaxFanIn];
  int count = 0;
  bool get(void** out, long bytes) {
    void* p = mem_alloc_far(static_cast<uint16_t>(bytes));
    // Blocks obtained earlier stay recorded after a failure, so the caller can release them all
    // before trying a smaller size.
    if (!p) return false;
    block[count++] = p;
    *out = p;
    return true;
  }
  void release() {
    while (count > 0) mem_free_far(block[--count]);
  }
};

int make_runs(const SortSpec& s) {
  // The count is limited by the widest of record, entry and key: 100-byte records with an 11-byte
  // key allow 650 and 5911, so n is 650.
  long n = kAreaBudget / s.reclen;
  if (kAreaBudget / s.entrylen < n) n = kAreaBudget / s.entrylen;
  if (kAreaBudget / s.keylen < n) n = kAreaBudget / s.keylen;
  if (n > kMaxRun) n = kMaxRun;

  Areas areas;
  uint8_t *recs = nullptr, *ent0 = nullptr, *ent1 = nullptr, *key0 = nullptr, *key1 = nullptr;
  uint16_t *ref0 = nullptr, *ref1 = nullptr;
  for (;;) {
    if (n <= 2) fs_fail(kOp, s.in, "Insufficient memory");
    void *a, *b, *c, *d, *e, *f, *g;
    // All seven areas must be had for the same n; the chain stops at the first refusal, and
    // everything is then released and n halved.
    if (areas.get(&a, n * s.reclen) && areas.get(&b, n * s.entrylen) &&
        areas.get(&c, n * s.entrylen) && areas.get(&d, n * s.keylen) &&
        areas.get(&e, n * s.keylen) && areas.get(&f, n * 2) && areas.get(&g, n * 2)) {
      recs = static_cast<uint8_t*>(a);
      ent0 = static_cast<uint8_t*>(b);
      ent1 = static_cast<uint8_t*>(c);
      key0 = static_cast<uint8_t*>(d);
      key1 = static_cast<uint8_t*>(e);
      ref0 = static_cast<uint16_t*>(f);
      ref1 = static_cast<uint16_t*>(g);
      break;
    }
    areas.release();
    n /= 2;
  }

  FsFile in = fs_open_input(kOp, s.in, s.in_shared);
  fs_seek(in, s.header);
  const long chunk = n - 1;
  int runs = 0;
  uint32_t recno = 0;
  for (;;) {
    // The division drops a trailing partial record. An empty file produces no run at all, which
    // Filesort handles separately.
    const long got = fs_read(in, recs, chunk * s.reclen) / s.reclen;
    if (got <= 0) break;
    for (long i = 0; i < got; ++i) {
      // Counted up before use, so record numbers start at 1, leave out the header and go on across
      // runs.
      build_entry(s, recs + i * s.reclen, ++recno, ent0 + i * s.entrylen, key0 + i * s.keylen);
      ref0[i] = static_cast<uint16_t>(i);
    }
    sort_refs(ref0, ref1, static_cast<int>(got), key0, s.keylen);
    // Only references were sorted; here entries and keys are gathered in that order. Entry i and
    // key i must belong together in the two files, since the merge reads them side by side.
    for (long i = 0; i < got; ++i) {
      std::memcpy(ent1 + i * s.entrylen, ent0 + static_cast<long>(ref0[i]) * s.entrylen,
                  s.entrylen);
      std::memcpy(key1 + i * s.keylen, key0 + static_cast<long>(ref0[i]) * s.keylen, s.keylen);
    }
    char name[FS_FIELD_MAX + 32];
    run_name(name, sizeof name, s, 'F', runs, 0);
    FsFile ef = fs_create(kOp, name, false);
    fs_write(ef, ent1, got * s.entrylen);
    fs_close(ef);
    run_name(name, sizeof name, s, 'K', runs, 0);
    FsFile kf = fs_create(kOp, name, false);
    fs_write(kf, key1, got * s.keylen);
    fs_close(kf);
    ++runs;
    // A short chunk is the end of the input. When the file ends exactly on a chunk, the next read
    // returns nothing and ends the loop without an empty run.
    if (got < chunk) break;
  }
  fs_close(in);
  areas.release();
  return runs;
}

// All areas hold m entries or m keys. Just the first fan pairs of input areas are valid, so a
// merge must not take more runs than fan.
struct MergeAreas {
  Areas areas;
  long m = 0;
  int fan = 0;
  uint8_t* out_ent = nullptr;
  uint8_t* out_key = nullptr;
  uint8_t* in_ent[kMaxFanIn] = {};
  uint8_t* in_key[kMaxFanIn] = {};
};

void get_merge_areas(const SortSpec& s, MergeAreas* ma) {
  long m = kAreaBudget / s.entrylen;
  if (kAreaBudget / s.keylen < m) m = kAreaBudget / s.keylen;
  for (;;) {
    if (m <= 2) fs_fail(kOp, s.in, "Insufficient memory");
    void *a, *b;
    if (ma->areas.get(&a, m * s.entrylen) && ma->areas.get(&b, m * s.keylen)) {
      ma->out_ent = static_cast<uint8_t*>(a);
      ma->out_key = static_cast<uint8_t*>(b);
      int g = 0;
      // Takes as many input pairs as memory allows. If the second half of a pair is refused, the
      // first half stays recorded and is freed with the rest.
      while (g < kMaxFanIn) {
        void *c, *d;
        if (!ma->areas.get(&c, m * s.entrylen)) break;
        if (!ma->areas.get(&d, m * s.keylen)) break;
        ma->in_ent[g] = static_cast<uint8_t*>(c);
        ma->in_key[g] = static_cast<uint8_t*>(d);
        ++g;
      }
      // Merging needs two inputs at least; with fewer, everything is released and smaller areas
      // are tried. Two pairs are accepted as they are, so area size goes before fan-in.
      if (g >= 2) {
        ma->m = m;
        ma->fan = g;
        return;
      }
    }
    ma->areas.release();
    m /= 2;
  }
}

// One input of a merge: a window into the run's two files, with pos valid for both the entry and
// the key area.
struct InRun {
  FsFile ef, kf;
  uint8_t* ent;
  uint8_t* key;
  long count;  // entries in the area
  long pos;    // next entry in the area
  bool done;
};

void refill(const SortSpec& s, const MergeAreas& ma, InRun* r) {
  const long kb = fs_read(r->kf, r->key, ma.m * s.keylen);
  const long eb = fs_read(r->ef, r->ent, ma.m * s.entrylen);
  // The smaller of the two counts is used, so an entry is not taken without its key.
  r->count = kb / s.keylen;
  if (eb / s.entrylen < r->count) r->count = eb / s.entrylen;
  r->pos = 0;
  r->done = r->count == 0;
}

// Merges runs [first, first + n) of `level` into run `out` of level + 1,
// or, for the last merge, its entries straight into the output file `final`.
// Ties go to the earlier run, so equal keys keep their input order. Returns
// the entries written.
long merge_group(const SortSpec& s, const MergeAreas& ma, int level, int first, int n, int out,
                 FsFile* final) {
  char name[FS_FIELD_MAX + 32];
  char to[FS_FIELD_MAX + 32];
  // The last merge does not get here: a pass runs only while there are more runs than the fan-in,
  // so it leaves at least two. Returning 0 therefore cannot spoil the final count.
  if (n == 1) {
    // A group of one run is that run under its new name.
    for (char kind : {'F', 'K'}) {
      run_name(name, sizeof name, s, kind, first, level);
      run_name(to, sizeof to, s, kind, out, level + 1);
      fs_rename(kOp, name, to);
    }
    return 0;
  }
  InRun run[kMaxFanIn];
  for (int i = 0; i < n; ++i) {
    run_name(name, sizeof name, s, 'F', first + i, level);
    run[i].ef = fs_open_input(kOp, name, false);
    run_name(name, sizeof name, s, 'K', first + i, level);
    run[i].kf = fs_open_input(kOp, name, false);
    run[i].ent = ma.in_ent[i];
    run[i].key = ma.in_key[i];
    refill(s, ma, &run[i]);
  }

  const int kl = s.keylen;
  // A finished or absent run loses to a live one, and a tie goes to the lower index, which is the
  // earlier run. This second rule keeps the whole sort stable.
  const auto beats = [&](int a, int b) {
    if (a >= n || run[a].done) return false;
    if (b >= n || run[b].done) return true;
    const int c = key_compare(run[a].key + run[a].pos * kl, run[b].key + run[b].pos * kl, kl);
    return c < 0 || (c == 0 && a < b);
  };
  // Rounded up to a power of two so that the tree is complete: five runs get eight leaves, and
  // leaves 5 to 7 lose as absent runs.
  int leaves = 1;
  while (leaves < n) leaves *= 2;
  int tree[2 * kMaxFanIn];
  for (int i = 0; i < leaves; ++i) tree[leaves + i] = i;
  // Node i has the children 2i and 2i + 1, so going from the highest inner node down finds both
  // children decided. Node 1 ends up holding the run with the smallest key.
  for (int node = leaves - 1; node >= 1; --node) {
    const int a = tree[2 * node], b = tree[2 * node + 1];
    tree[node] = beats(b, a) ? b : a;
  }

  FsFile oe{}, ok{};
  bool created = false;
  long filled = 0, total = 0;
  const auto flush = [&]() {
    if (filled == 0) return;
    total += filled;
    // Nothing merges the final output again, so its keys are dropped here.
    if (final) {
      fs_write(*final, ma.out_ent, filled * s.entrylen);
      filled = 0;
      return;
    }
    if (!created) {
      run_name(name, sizeof name, s, 'F', out, level + 1);
      oe = fs_create(kOp, name, false);
      run_name(name, sizeof name, s, 'K', out, level + 1);
      ok = fs_create(kOp, name, false);
      created = true;
    }
    fs_write(oe, ma.out_ent, filled * s.entrylen);
    fs_write(ok, ma.out_key, filled * kl);
    filled = 0;
  };

  for (;;) {
    const int w = tree[1];
    // The winner is finished only when no live run is left, as any live run beats a finished one.
    if (w >= n || run[w].done) break;
    InRun& r = run[w];
    std::memcpy(ma.out_ent + filled * s.entrylen, r.ent + r.pos * s.entrylen, s.entrylen);
    std::memcpy(ma.out_key + filled * kl, r.key + r.pos * kl, kl);
    if (++filled == ma.m) flush();
    if (++r.pos == r.count) {
      // A partly filled area was the run's last. A full one may have been, too; then the refill
      // reads nothing and marks the run as done.
      if (r.count < ma.m) r.done = true;
      else refill(s, ma, &r);
    }
    // Only the winner's key changed, so replaying the nodes above its leaf is enough: with 8
    // leaves and run 5 these are nodes 6, 3 and 1. This must follow the refill, as beats reads the
    // new key.
    for (int node = (leaves + w) / 2; node >= 1; node /= 2) {
      const int a = tree[2 * node], b = tree[2 * node + 1];
      tree[node] = beats(b, a) ? b : a;
    }
  }
  flush();
  if (created) {
    fs_close(oe);
    fs_close(ok);
  }
  // By now the merged run is written and closed, so its sources can go; each is closed before it
  // is deleted.
  for (int i = 0; i < n; ++i) {
    fs_close(run[i].ef);
    fs_close(run[i].kf);
    run_name(name, sizeof name, s, 'F', first + i, level);
    fs_delete(name);
    run_name(name, sizeof name, s, 'K', first + i, level);
    fs_delete(name);
  }
  return total;
}

// Creates the output and writes the input's header into it when no option
// is given. The header goes through the final run's key file, whose keys are
// not needed, since the output may be the input itself.
FsOutput begin_output(const SortSpec& s, int final_level) {
  char kname[FS_FIELD_MAX + 32];
  run_name(kname, sizeof kname, s, 'K', 0, final_level);
  // With an option the output is a list of numbers or keys rather than a record file, so it gets
  // no header.
  const bool with_header = !s.opt_r && !s.opt_k && s.header > 0;
  if (with_header) {
    FsFile in = fs_open_input(kOp, s.in, s.in_shared);
    FsFile tmp = fs_create(kOp, kname, false);
    fs_copy(in, tmp, s.header);
    fs_close(in);
    fs_close(tmp);
  }
  // This may empty the input when a shared file is sorted in place, so the runs must be complete
  // and the header saved before this point.
  FsOutput out = fs_output_begin(kOp, s.out, s.out_shared, true);
  if (with_header) {
    FsFile tmp = fs_open_input(kOp, kname, false);
    fs_copy(tmp, out.file, s.header);
    fs_close(tmp);
    fs_delete(kname);
  }
  return out;
}

}  // namespace

// Fills all count fields: missing ones become empty and surplus text is ignored. "a,,4" split into
// four gives "a", "", "4" and "".
void fs_split_fields(const char* text, char (*fields)[FS_FIELD_MAX + 1], int count) {
  const char* p = text ? text : "";
  for (int i = 0; i < count; ++i) {
    if (p) {
      p = next_token(p, fields[i]);
    } else {
      fields[i][0] = 0;
    }
  }
}

// Reads an optional sign and digits and stops at the first other character; text without digits
// gives 0, so callers check the range.
long fs_decimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    // Nine significant digits are kept and later ones skipped, so the value cannot overflow:
    // 12345678901 reads as 123456789.
    if (v < 100000000L) v = v * 10 + (*p - '0');
    ++p;
  }
  return neg ? -v : v;
}

const char* fs_plain_name(const char* name, bool* shared) {
  *shared = name[0] == '*';
  return *shared ? name + 1 : name;
}

// Takes input, output, temporary directory, record length, header length and options, in that
// order, and returns the number of entries written. Without an output name the input is replaced,
// with the input's sharing.
int32_t Filesort(const char* params, const char* keys) {
  char f[6][FS_FIELD_MAX + 1];
  fs_split_fields(params, f, 6);
  SortSpec s{};
  s.in = fs_plain_name(f[0], &s.in_shared);
  if (!*s.in) fs_fail(kOp, s.in, "Input file not specified");
  s.out = f[1][0] ? fs_plain_name(f[1], &s.out_shared) : s.in;
  if (!f[1][0]) s.out_shared = s.in_shared;
  const size_t tl = std::strlen(f[2]);
  // A backslash is added only where one is needed, since run_name puts the file name directly
  // behind: "C:\TMP" gets one, while "C:" and an empty field stay as they are.
  std::snprintf(s.tempdir, sizeof s.tempdir, "%s%s", f[2],
                tl == 0 || f[2][tl - 1] == ':' || f[2][tl - 1] == '\\' ? "" : "\\");
  const long reclen = fs_decimal(f[3]);
  if (reclen < 1 || reclen > 8192) fs_fail(kOp, s.in, "Invalid record length");
  s.reclen = static_cast<int>(reclen);
  s.header = fs_decimal(f[4]);
  if (s.header < 0) s.header = 0;
  const char* r = std::strpbrk(f[5], "Rr");
  const char* k = std::strpbrk(f[5], "Kk");
  s.opt_r = r != nullptr;
  s.opt_k = k != nullptr;
  // True for "R" alone and for "RK", false for "KR".
  s.r_first = r && (!k || r < k);

  parse_keys(&s, keys);
  s.rawlen = 0;
  for (int i = 0; i < s.nkeys; ++i) s.rawlen += s.key[i].size;
  s.keylen = s.rawlen + 1;
  if (!s.opt_r && !s.opt_k) s.entrylen = s.reclen;
  else s.entrylen = (s.opt_k ? s.rawlen : 0) + (s.opt_r ? 4 : 0);
  // Key bytes asked for with no key field would make empty entries.
  if (s.entrylen == 0) fs_fail(kOp, s.in, "Invalid field size in sort");

  const int runs = make_runs(s);
  long entries = 0;
  // One run is already the sorted result and is copied out without a merge. With no run the output
  // is created all the same, holding at most the header.
  if (runs <= 1) {
    FsOutput out = begin_output(s, 0);
    if (runs == 1) {
      char name[FS_FIELD_MAX + 32];
      run_name(name, sizeof name, s, 'F', 0, 0);
      FsFile run = fs_open_input(kOp, name, false);
      entries = fs_copy(run, out.file, -1) / s.entrylen;
      fs_close(run);
      fs_delete(name);
      run_name(name, sizeof name, s, 'K', 0, 0);
      fs_delete(name);
    }
    fs_output_commit(&out);
    return static_cast<int32_t>(entries);
  }

  MergeAreas ma;
  get_merge_areas(s, &ma);
  int level = 0;
  // Each pass divides the number of runs by the fan-in, rounding up: 40 runs with a fan-in of 16
  // become groups of 16, 16 and 8, so 3 runs are left for the last merge.
  for (int count = runs; count > ma.fan; ++level) {
    int out = 0;
    for (int first = 0; first < count; first += ma.fan, ++out) {
      const int n = count - first < ma.fan ? count - first : ma.fan;
      merge_group(s, ma, level, first, n, out, nullptr);
    }
    count = out;
  }
  // The last merge writes the final run straight into the output.
  int count = runs;
  // Repeats the rounding of the passes above, as their counter is gone: (40 + 15) / 16 is 3.
  for (int l = 0; l < level; ++l) count = (count + ma.fan - 1) / ma.fan;
  FsOutput out = begin_output(s, level + 1);
  entries = merge_group(s, ma, level, 0, count, 0, &out.file);
  fs_output_commit(&out);
  ma.areas.release();
  return static_cast<int32_t>(entries);
}

// The text needs no NUL at len, but out needs FS_FIELD_MAX + 1 bytes. Blanks go before the length
// is cut, so they do not use up room.
void fs_copy_trimmed(char* out, const char* p, size_t len) {
  while (len > 0 && (*p == ' ' || *p == '\t')) {
    ++p;
    --len;
  }
  while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t')) --len;
  if (len > FS_FIELD_MAX) len = FS_FIELD_MAX;
  std::memcpy(out, p, len);
  out[len] = 0;
}

void fs_fail(const char* op, const char* name, const char* msg) {
  // The message goes through "%s" so that a percent sign in it is not taken as a format. Note that
  // the two functions take operation and name in opposite order.
  fio_fail(name, op, "%s", msg);
}

namespace {

// The file remembers the operation and name for later error reports. The operation is kept as a
// pointer, so pass a string that outlives the file.
FsFile fs_open_flags(const char* op, const char* name, int flags, const char* msg) {
  FsFile f;
  f.op = op;
  f.name = name;
  f.h = plat_open(name, flags);
  if (f.h < 0) fs_fail(op, name, msg);
  return f;
}

}  // namespace

FsFile fs_open_input(const char* op, const char* name, bool shared) {
  return fs_open_flags(op, name, PLAT_O_READ | (shared ? PLAT_O_SHARED : 0), "Cannot open");
}

FsFile fs_create(const char* op, const char* name, bool shared) {
  return fs_open_flags(op, name,
                       PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_TRUNC | (shared ? PLAT_O_SHARED : 0),
                       "Cannot create");
}

// Repeats partial reads, so a result below n means the end of the file. The callers' loops depend
// on this to recognise their last batch.
long fs_read(FsFile& f, void* buf, long n) {
  long got = 0;
  while (got < n) {
    const long r = plat_read(f.h, static_cast<char*>(buf) + got, static_cast<size_t>(n - got));
    if (r < 0) fs_fail(f.op, f.name.c_str(), "Cannot read");
    if (r == 0) break;
    got += r;
  }
  return got;
}

void fs_write(FsFile& f, const void* buf, long n) {
  if (n <= 0) return;
  const long r = plat_write(f.h, buf, static_cast<size_t>(n));
  // A write that takes fewer bytes than given is treated as a full disk, although no error code
  // came back.
  if (r < 0 || r < n) {
    const bool full = r >= 0 || plat_file_class(static_cast<int>(r)) == PLAT_ERR_DISK_FULL;
    fs_fail(f.op, f.name.c_str(), full ? "Insufficient disk space" : "Cannot write");
  }
}

void fs_seek(FsFile& f, int64_t pos) {
  if (plat_seek(f.h, pos, PLAT_SEEK_SET) != pos) fs_fail(f.op, f.name.c_str(), "Seek error");
}

void fs_close(FsFile& f) {
  if (f.h < 0) return;
  const int h = f.h;
  // Cleared before closing, so a failed close is not tried again and closing twice does nothing.
  f.h = -1;
  if (plat_close(h) < 0) fs_fail(f.op, f.name.c_str(), "Cannot close");
}

// A negative n copies up to the end; otherwise the copy stops early when the source is shorter,
// and the result tells how much went over. The buffer is static, so calls must not overlap.
long fs_copy(FsFile& from, FsFile& to, long n) {
  static char buf[65024];
  long done = 0;
  while (n < 0 || done < n) {
    long want = static_cast<long>(sizeof buf);
    if (n >= 0 && n - done < want) want = n - done;
    const long got = fs_read(from, buf, want);
    fs_write(to, buf, got);
    done += got;
    if (got < want) break;
  }
  return done;
}

// The result is ignored on purpose of use: Filesort may delete a key file that begin_output has
// already removed.
void fs_delete(const char* name) { plat_delete(name); }

void fs_rename(const char* op, const char* from, const char* to) {
  // A leftover file under the target name is removed first so that it cannot block the rename.
  plat_delete(to);
  if (plat_rename(from, to) < 0) fs_fail(op, to, "Cannot create");
}

// A shared output is opened and changed in place; any other is written to a replacement that takes
// the name at commit. Just the shared form needs truncate, as a replacement leaves the old file
// readable meanwhile.
FsOutput fs_output_begin(const char* op, const char* name, bool shared, bool truncate) {
  FsOutput out;
  out.file.op = op;
  out.file.name = name;
  if (shared) {
    out.file = fs_open_flags(op, name,
                             PLAT_O_RDWR | PLAT_O_CREATE | PLAT_O_SHARED |
                                 (truncate ? PLAT_O_TRUNC : 0),
                             "Cannot create");
    return out;
  }
  out.replacing = true;
  out.file.h = plat_replace_begin(name, &out.rep);
  if (out.file.h < 0) fs_fail(op, name, "Cannot create");
  return out;
}

void fs_output_commit(FsOutput* out) {
  FsFile& f = out->file;
  if (!out->replacing) {
    // The current position becomes the file's end, so the caller must stand behind its last
    // written byte. This removes the old tail when the file was opened without truncation.
    const int64_t pos = plat_tell(f.h);
    if (pos < 0) fs_fail(f.op, f.name.c_str(), "Tell error");
    if (plat_set_size(f.h, pos) < 0) fs_fail(f.op, f.name.c_str(), "Cannot write");
    fs_close(f);
    return;
  }
  f.h = -1;  // the commit closes the handle
  if (plat_replace_commit(&out->rep) < 0) fs_fail(f.op, f.name.c_str(), "Cannot close");
}
