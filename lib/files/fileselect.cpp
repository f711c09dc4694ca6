/*
 * Filters fixed-length records in batches. The parameters and clauses are first parsed into one
 * specification; then two equal work areas are obtained, the header is copied and the records are
 * read, tested and packed for writing. Input and output may be the same file, so the output is
 * opened without truncation and is cut to length by the commit. In place on a shared file this
 * works because a batch is read in full before its survivors are written, so writing cannot
 * overtake reading. Parsing and file handling rely on the helpers shared with Filesort.
 */
#include "lib/files/fileselect.h"

#include <cstdint>
#include <cstring>

#include "lib/files/filesort.h"
#include "lib/screen/screen.h"

namespace {

constexpr const char* kOp = "Fileselect";
// Stays below 65536 because the allocation size is passed as 16 bits.
constexpr long kAreaBudget = 65024;
constexpr int kMaxClauses = 9;

// Comparing gives exactly one of these bits, and an operator is the set of bits it accepts: ">="
// is 1 + 2 = 3 and "!=" is 1 + 4 = 5.
constexpr uint8_t kGT = 1, kEQ = 2, kLT = 4;

// The key holds size bytes without a NUL, already in upper case when nocase is set, so matching
// has to fold just the record's bytes.
struct Clause {
  char action;
  int16_t pos;
  int16_t size;
  bool nocase;
  uint8_t ops;
  uint8_t key[8];
};

// The names point into the field array of Fileselect, so the specification must not outlive that
// call.
struct SelectSpec {
  const char* in;
  bool in_shared;
  const char* out;
  bool out_shared;
  int reclen;
  long header;
  Clause clause[kMaxClauses + 1];  // the default clause last
  int nclauses;                    // without the default
};

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// Next comma-separated field, trimmed; nullptr when no comma followed.
const char* token(const char* p, char* out) {
  const char* comma = std::strchr(p, ',');
  fs_copy_trimmed(out, p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
  return comma ? comma + 1 : nullptr;
}

// The whole text must match an entry, so "==" is refused instead of being read as "=".
bool op_bits(const char* op, uint8_t* bits) {
  static const struct {
    const char* text;
    uint8_t bits;
  } ops[] = {{">", kGT}, {"=", kEQ}, {">=", kGT | kEQ}, {"<", kLT}, {"!=", kGT | kLT},
             {"<=", kLT | kEQ}};
  for (const auto& o : ops) {
    if (std::strcmp(op, o.text) == 0) {
      *bits = o.bits;
      return true;
    }
  }
  return false;
}

// The type is folded to upper case but the name is not, so pass the name in capitals. Both must
// end together, which refuses longer words such as "CSSR".
bool is_type(const char* t, const char* name) {
  for (; *t && *name; ++t, ++name)
    if (upper(static_cast<uint8_t>(*t)) != static_cast<uint8_t>(*name)) return false;
  return *t == 0 && *name == 0;
}

// Reads the key field that starts at p: size characters whatever they are,
// then up to the next comma. Returns where the next clause starts (nullptr
// at the end of the string).
const char* parse_key(const SelectSpec& s, const char* p, Clause* c) {
  const size_t avail = std::strlen(p);
  // The comma search starts behind the first size characters, which is what lets a key contain
  // commas: with size 2, "a,,D" gives the key "a," and the next clause starts at D.
  const char* end = p + (avail < static_cast<size_t>(c->size) ? avail : c->size);
  const char* comma = std::strchr(end, ',');
  const char* stop = comma ? comma : p + avail;
  // Surplus blanks and control characters go from the left, then from the right, but never below
  // size characters. With size 1, "  p  " shrinks to "p", while a single blank remains a valid
  // key.
  const char* a = p;
  const char* b = stop;
  if (b - a < c->size) fs_fail(kOp, s.in, "Key too short in select");
  while (b - a > c->size && static_cast<uint8_t>(*a) < '!') ++a;
  while (b - a > c->size && static_cast<uint8_t>(b[-1]) < '!') --b;
  if (b - a > c->size) fs_fail(kOp, s.in, "Key too long in select");
  std::memset(c->key, 0, sizeof c->key);
  for (int i = 0; i < c->size; ++i) {
    const uint8_t ch = static_cast<uint8_t>(a[i]);
    c->key[i] = c->nocase ? upper(ch) : ch;
  }
  return comma ? comma + 1 : nullptr;
}

void parse_clauses(SelectSpec* s, const char* text) {
  s->nclauses = 0;
  const char* p = text ? text : "";
  char tok[FS_FIELD_MAX + 1];
  while (p && s->nclauses < kMaxClauses) {
    p = token(p, tok);
    if (!p) break;  // an action without a comma ends the clauses
    Clause c{};
    c.action = static_cast<char>(upper(static_cast<uint8_t>(tok[0])));
    if (c.action != 'K' && c.action != 'D')
      fs_fail(kOp, s->in, "invalid Keep/Drop instruction in select");
    // Fields that are absent stay empty and fail the checks below: an empty size reads as 0, and
    // an empty type or operator matches no name.
    char pos[FS_FIELD_MAX + 1], size[FS_FIELD_MAX + 1] = "", type[FS_FIELD_MAX + 1] = "",
                                op[FS_FIELD_MAX + 1] = "";
    p = token(p, pos);
    if (p) p = token(p, size);
    if (p) p = token(p, type);
    if (p) p = token(p, op);
    const long position = fs_decimal(pos);
    if (position < 0 || position >= s->reclen)
      fs_fail(kOp, s->in, "Invalid field position in select");
    const long sz = fs_decimal(size);
    // The field must end inside the record: with 4-byte records and position 1, at most 3 bytes
    // are left, so size 4 is refused. This bound keeps the matching loop within the record.
    if (sz < 1 || sz > 8 || sz > s->reclen - position)
      fs_fail(kOp, s->in, "Invalid field size in select");
    c.pos = static_cast<int16_t>(position);
    c.size = static_cast<int16_t>(sz);
    if (is_type(type, "CIS")) c.nocase = true;
    else if (!is_type(type, "CSS")) fs_fail(kOp, s->in, "Invalid field type in select");
    if (!op_bits(op, &c.ops)) fs_fail(kOp, s->in, "Invalid comparison operator in select");
    p = parse_key(*s, p ? p : "", &c);
    s->clause[s->nclauses++] = c;
  }
  Clause def{};
  // The default sits right behind the last clause; nine clauses put it at index 9, the array's
  // last place. Without clauses it keeps everything.
  def.action = (s->nclauses > 0 && s->clause[s->nclauses - 1].action == 'K') ? 'D' : 'K';
  s->clause[s->nclauses] = def;
}

bool keep(const SelectSpec& s, const uint8_t* rec) {
  for (int i = 0; i < s.nclauses; ++i) {
    const Clause& c = s.clause[i];
    // The fields count as equal until a byte differs; the first difference decides, as unsigned
    // bytes.
    uint8_t outcome = kEQ;
    for (int j = 0; j < c.size; ++j) {
      const uint8_t b = c.nocase ? upper(rec[c.pos + j]) : rec[c.pos + j];
      if (b != c.key[j]) {
        outcome = b > c.key[j] ? kGT : kLT;
        break;
      }
    }
    // The first clause whose operator accepts the outcome settles the record, so the order of
    // clauses matters.
    if (outcome & c.ops) return c.action == 'K';
  }
  return s.clause[s.nclauses].action == 'K';
}

}  // namespace

void Fileselect(const char* params, const char* clauses) {
  char f[4][FS_FIELD_MAX + 1];
  fs_split_fields(params, f, 4);
  SelectSpec s{};
  s.in = fs_plain_name(f[0], &s.in_shared);
  if (!*s.in) fs_fail(kOp, s.in, "Input file not specified");
  s.out = s.in;
  s.out_shared = s.in_shared;
  if (f[1][0]) s.out = fs_plain_name(f[1], &s.out_shared);
  const long reclen = fs_decimal(f[2]);
  if (reclen < 1 || reclen > 8192) fs_fail(kOp, s.in, "Invalid record length");
  s.reclen = static_cast<int>(reclen);
  s.header = fs_decimal(f[3]);
  if (s.header < 0) s.header = 0;
  parse_clauses(&s, clauses);

  // With 4-byte records this is 16256 records, and the area size fits the 16-bit request. Each
  // retry halves the record count.
  long n = kAreaBudget / s.reclen;
  uint8_t* in_area = nullptr;
  uint8_t* out_area = nullptr;
  for (;;) {
    if (n <= 2) fs_fail(kOp, s.in, "Insufficient memory");
    in_area = static_cast<uint8_t*>(mem_alloc_far(static_cast<uint16_t>(n * s.reclen)));
    out_area = in_area ? static_cast<uint8_t*>(mem_alloc_far(static_cast<uint16_t>(n * s.reclen)))
                       : nullptr;
    if (in_area && out_area) break;
    // The first area is given back before the smaller attempt, otherwise it would take the space
    // that attempt needs.
    if (in_area) mem_free_far(in_area);
    n /= 2;
  }

  FsFile in = fs_open_input(kOp, s.in, s.in_shared);
  // Truncating here would empty the input when a shared file is filtered in place.
  FsOutput out = fs_output_begin(kOp, s.out, s.out_shared, false);
  for (long left = s.header; left > 0;) {
    const long want = left < n * s.reclen ? left : n * s.reclen;
    const long got = fs_read(in, in_area, want);
    fs_write(out.file, in_area, got);
    if (got < want) break;
    left -= got;
  }
  for (;;) {
    // The division drops trailing bytes that make no whole record: 34 bytes of 4-byte records give
    // 8 records, and the last 2 bytes do not reach the output.
    const long got = fs_read(in, in_area, n * s.reclen) / s.reclen;
    long kept = 0;
    for (long i = 0; i < got; ++i) {
      const uint8_t* rec = in_area + i * s.reclen;
      if (keep(s, rec)) std::memcpy(out_area + s.reclen * kept++, rec, s.reclen);
    }
    fs_write(out.file, out_area, kept * s.reclen);
    if (got < n) break;
  }
  // The input is closed before the commit because the commit may replace that very file.
  fs_close(in);
  fs_output_commit(&out);
  mem_free_far(out_area);
  mem_free_far(in_area);
}
