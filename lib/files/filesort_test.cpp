/*
 * Checks Filesort against the GNU sort program. One list of fields drives both sides: make_sample
 * draws binary records and a matching text line for each, key_string turns the list into the keys
 * argument, and gnu_order has sort order the lines through the shell. The record numbers it
 * returns are compared with those Filesort writes under option R, or used to assemble the expected
 * bytes of other outputs, so the order of equal keys is tested too. This works only while the text
 * form of a value orders exactly as its stored bytes do, and it needs a GNU sort the shell can
 * find.
 */
#include "lib/files/filesort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <sstream>

#include "lib/files/filesort_test.h"

namespace {

using sortidx_test::Bytes;
using sortidx_test::read_file;
using sortidx_test::write_file;

// Says how a value is stored, not how it is compared: FLOAT and DOUBLE both go with the sort type
// IEEE, MBF4 and MBF8 both with MBF. The last four write a fixed 4 or 8 bytes whatever Field::size
// says, so the two must agree.
enum Kind { TEXT, UINT, SINT, FLOAT, DOUBLE, MBF4, MBF8 };

// One key field. pos + size must stay within kRec, and fields of one list must not overlap,
// because a later one would overwrite bytes whose text is already in the line.
struct Field {
  int pos;
  int size;
  Kind kind;
  // May be lower case, or empty for a field that is stored and given a text column but takes no
  // part in the order.
  const char* type;  // the sort type name
};

// The failure table spells this length out as 32 and picks field positions around it, so a change
// here has to be carried over there.
constexpr int kRec = 32;

// Stores the low n bytes of v, lowest first. A negative number cast to uint64_t keeps its two's
// complement form when cut this way: -2 in two bytes becomes FE FF.
void put_le(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A double in the Microsoft Binary Format of n (4 or 8) bytes: exponent
// byte last (bias 129 for 1.m), sign bit and high mantissa before it.
void put_mbf(uint8_t* p, double d, int n) {
  std::memset(p, 0, n);
  // Zero is the all-zero pattern. It has to leave early, since the exponent formula below would
  // give a double of 0 the value -894.
  if (d == 0) return;
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  const int sign = static_cast<int>(bits >> 63);
  // Moves the IEEE bias of 1023 to 129. For 1.5 the stored exponent is 1023 and e becomes 129
  // (0x81); for -2.5 it is 1024 and e becomes 130 (0x82). The result must lie in 1..255 to fit the
  // one byte, which the values of make_value do.
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023 + 129;
  const uint64_t m = bits & ((uint64_t{1} << 52) - 1);  // 52 bits below the 1
  // The 4-byte form drops the low 29 bits without rounding. Nothing is lost, because make_value
  // rounds the number to float first.
  const uint64_t mbf = n == 8 ? m << 3 : m >> 29;        // 55 or 23 bits
  put_le(p, mbf, n - 1);
  // The mantissa leaves the top bit of this byte clear, and the sign goes there. In four bytes,
  // 1.5 gives 00 00 40 81 and -2.5 gives 00 00 A0 82.
  p[n - 2] = static_cast<uint8_t>((p[n - 2] & 0x7F) | (sign << 7));
  p[n - 1] = static_cast<uint8_t>(e);
}

// Fills the field with a random value and returns it as text that GNU sort
// orders the same way with the key flags of gnu_flags.
std::string make_value(std::mt19937& rng, const Field& f, uint8_t* rec) {
  uint8_t* p = rec + f.pos;
  char buf[64];
  switch (f.kind) {
    case TEXT: {
      // Two cases of the same letters make CSS and CIS differ, and so few characters make ties
      // common. The '|' must stay out, as it separates the columns of the text line.
      static const char alphabet[] = "aAbB c";
      std::string s;
      for (int i = 0; i < f.size; ++i) {
        p[i] = static_cast<uint8_t>(alphabet[rng() % 6]);
        s += static_cast<char>(p[i]);
      }
      return s;
    }
    case UINT: {
      // A shift by 64 bits is undefined, so the 8-byte mask is written out separately. One byte
      // gives 0xFF.
      const uint64_t mask = f.size == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * f.size)) - 1;
      // Mostly small values, so that equal keys occur, and some large ones.
      const uint64_t v = (rng() % 4 ? rng() % 40 : (uint64_t{rng()} << 32 | rng())) & mask;
      put_le(p, v, f.size);
      // Padding to 20 digits, the length of the largest 64-bit value, lets a plain byte comparison
      // order the numbers: 9 and 10 would otherwise come out reversed.
      std::snprintf(buf, sizeof buf, "%020llu", static_cast<unsigned long long>(v));
      return buf;
    }
    case SINT: {
      // 30000 fits two bytes, so the same range serves the wider sizes. For one byte the draw is
      // 0..254 less 127, giving -127..127.
      const int64_t lim = f.size == 1 ? 127 : 30000;
      const int64_t v = static_cast<int64_t>(rng() % (2 * lim + 1)) - lim;
      put_le(p, static_cast<uint64_t>(v), f.size);
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
      return buf;
    }
    case FLOAT:
    case DOUBLE:
    case MBF4:
    case MBF8: {
      static const double values[] = {-2.5, -1.0, 0.0, 1.5, 1e10, -3e-4, 0.75, 12345.0, -1e6};
      double d = values[rng() % 9];
      if (rng() % 3 == 0) d = (static_cast<double>(rng() % 20001) - 10000.0) / 64.0;
      if (d == 0) d = 0.0;  // never -0.0: the two zeros would order apart
      if (f.kind == FLOAT) {
        const float v = static_cast<float>(d);
        std::memcpy(p, &v, 4);
        // The text must show the number as stored: -3e-4, for one, changes when rounded to float.
        d = v;
      } else if (f.kind == DOUBLE) {
        std::memcpy(p, &d, 8);
      } else {
        if (f.kind == MBF4) d = static_cast<float>(d);
        put_mbf(p, d, f.kind == MBF4 ? 4 : 8);
      }
      // 17 significant digits are enough to tell any two different doubles apart, so the text adds
      // no ties.
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return buf;
    }
  }
  return "";
}

// GNU sort key flags for a field: "" when it takes no part in the order.
std::string gnu_flags(const Field& f) {
  std::string t = f.type;
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool rev = false;
  // The length test keeps a final R from being stripped off a name too short to be a descending
  // form; the shortest ones, UIR and SIR, have three letters.
  if (t.size() > 2 && t.back() == 'R') {
    rev = true;
    t.pop_back();
  }
  std::string flags;
  if (t.empty()) return "";
  if (t == "CIS") flags = "f";
  if (t == "SI") flags = "n";
  if (t == "IEEE" || t == "MBF") flags = "g";
  if (rev) flags += "r";
  // "=" stands for a key compared by plain bytes, as CSS and ascending UI are. It keeps such a key
  // distinct from the empty result, which makes gnu_order leave the field out.
  return flags.empty() ? "=" : flags;
}

// Entry r of lines describes the record at byte r * kRec of data.
struct Sample {
  Bytes data;                      // the records, no header
  std::vector<std::string> lines;  // text form for GNU sort
};

// The same fields, count and seed give the same sample within one build, so a failing case can be
// repeated.
Sample make_sample(const std::vector<Field>& fields, int count, unsigned seed) {
  std::mt19937 rng(seed);
  Sample s;
  s.data.resize(static_cast<size_t>(count) * kRec);
  for (int r = 0; r < count; ++r) {
    uint8_t* rec = s.data.data() + static_cast<size_t>(r) * kRec;
    // Random bytes go in first and the fields over them, so a sort that compares bytes outside its
    // keys would give a different order.
    for (int i = 0; i < kRec; ++i) rec[i] = static_cast<uint8_t>(rng());
    std::string line;
    for (const Field& f : fields) line += make_value(rng, f, rec) + "|";
    // The number, counted from 1, follows the last '|', where gnu_order finds it again.
    s.lines.push_back(line + std::to_string(r + 1));
  }
  return s;
}

// An empty type leaves an empty item, as in "0,4,,4,2,CSS", so the groups of three stay aligned.
std::string key_string(const std::vector<Field>& fields) {
  std::string k;
  for (const Field& f : fields) {
    if (!k.empty()) k += ",";
    k += std::to_string(f.pos) + "," + std::to_string(f.size) + "," + f.type;
  }
  return k;
}

class FilesortTest : public sortidx_test::ScratchDir {
 protected:
  // Record numbers in the order GNU sort (C locale, stable, one thread)
  // gives the sample's text lines.
  std::vector<uint32_t> gnu_order(const std::vector<Field>& fields, const Sample& s) {
    std::string text;
    for (const auto& l : s.lines) text += l + "\n";
    write_file(path("gnu.txt"), Bytes(text.begin(), text.end()));
    // The C locale compares bytes instead of applying language rules. Without -s, sort would
    // settle equal keys by comparing whole lines, and the record number 10 could then come before
    // 9.
    std::string cmd = "LC_ALL=C sort -s --parallel=1 -t'|'";
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string flags = gnu_flags(fields[i]);
      // The field is skipped but its column still counts, so the next key keeps its number i + 1.
      if (flags.empty()) continue;
      if (flags == "=") flags.clear();
      cmd += " -k" + std::to_string(i + 1) + "," + std::to_string(i + 1) + flags;
    }
    cmd += " " + path("gnu.txt") + " > " + path("gnu.out");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint32_t> order;
    const Bytes out = read_file(path("gnu.out"));
    std::istringstream in(std::string(out.begin(), out.end()));
    std::string line;
    while (std::getline(in, line))
      order.push_back(static_cast<uint32_t>(std::stoul(line.substr(line.rfind('|') + 1))));
    // Both work files go away so that the directory listings checked by the tests show only what
    // Filesort left.
    std::filesystem::remove(path("gnu.txt"));
    std::filesystem::remove(path("gnu.out"));
    return order;
  }

  // Decodes the 4-byte little-endian numbers that option R writes. The top byte is widened before
  // its shift, since shifting it as an int could reach the sign bit.
  std::vector<uint32_t> record_numbers(const std::string& file) {
    const Bytes b = read_file(file);
    std::vector<uint32_t> v(b.size() / 4);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 |
             static_cast<uint32_t>(b[4 * i + 3]) << 24;
    return v;
  }

  // Passing an empty out asks for a sort in place. Temporary runs go to the scratch directory,
  // where listing() would reveal any left over.
  std::string params(const std::string& in, const std::string& out, int header,
                     const std::string& options) {
    return in + "," + out + "," + dir_ + "/," + std::to_string(kRec) + "," +
           std::to_string(header) + "," + options;
  }
};

// Three letters out of six allow just 216 different text keys for 5000 records, so ties are
// certain there and the record numbers show whether equal records keep their input order. The
// lower-case types check that case is ignored.
TEST_F(FilesortTest, EachKeyTypeAndDirectionOrdersAsGnuSort) {
  struct Case {
    const char* name;
    std::vector<Field> fields;
  } cases[] = {
      {"CSS", {{4, 3, TEXT, "CSS"}}},
      {"CSSR", {{4, 3, TEXT, "CSSR"}}},
      {"CIS", {{4, 3, TEXT, "CIS"}}},
      {"CISR", {{4, 3, TEXT, "cisr"}}},
      {"UI 4", {{0, 4, UINT, "UI"}}},
      {"UI 1", {{9, 1, UINT, "UI"}}},
      {"UIR 8", {{8, 8, UINT, "UIR"}}},
      {"SI 4", {{0, 4, SINT, "SI"}}},
      {"SI 1", {{31, 1, SINT, "si"}}},
      {"SIR 2", {{2, 2, SINT, "SIR"}}},
      {"IEEE 8", {{0, 8, DOUBLE, "IEEE"}}},
      {"IEEER 8", {{0, 8, DOUBLE, "IEEER"}}},
      {"IEEE 4", {{12, 4, FLOAT, "IEEE"}}},
      {"MBF 4", {{0, 4, MBF4, "MBF"}}},
      {"MBFR 4", {{0, 4, MBF4, "MBFR"}}},
      {"MBF 8", {{16, 8, MBF8, "MBF"}}},
      {"empty type", {{0, 4, UINT, ""}, {4, 2, TEXT, "CSS"}}},
      {"list key", {{0, 4, UINT, "UI"}, {20, 6, TEXT, "CSS"}}},
      {"mixed", {{4, 2, SINT, "SIR"}, {8, 3, TEXT, "CIS"}, {12, 4, FLOAT, "IEEER"}}},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    // 5000 records make three runs and one merge.
    const Sample s = make_sample(c.fields, 5000, seed++);
    write_file(path("in.dat"), s.data);
    const int32_t n = Filesort(params(path("in.dat"), path("out.dat"), 0, "R").c_str(),
                               key_string(c.fields).c_str());
    EXPECT_EQ(n, 5000) << c.name;
    EXPECT_EQ(record_numbers(path("out.dat")), gnu_order(c.fields, s)) << c.name;
    EXPECT_EQ(read_file(path("in.dat")), s.data) << c.name << ": input changed";
  }
  // Nothing of the temporary runs is left behind.
  EXPECT_EQ(listing(), (std::vector<std::string>{"in.dat", "out.dat"}));
}

TEST_F(FilesortTest, NineKeysAtMostAndNoKeyKeepsInputOrder) {
  // Nine keys on a one-letter field and a tenth that would break its ties:
  // only the nine count.
  const std::vector<Field> fields = {{0, 1, TEXT, "CSS"}, {1, 1, UINT, "UI"}};
  const Sample s = make_sample(fields, 3000, 42);
  write_file(path("in.dat"), s.data);
  std::string ten;
  for (int i = 0; i < 9; ++i) ten += "0,1,CSS,";
  ten += "1,1,UI";
  Filesort(params(path("in.dat"), path("out.dat"), 0, "R").c_str(), ten.c_str());
  // Passing the first field alone makes sort use column 1 only; the second column stays in the
  // lines but has no say.
  EXPECT_EQ(record_numbers(path("out.dat")), gnu_order({fields[0]}, s));

  // Key strings that yield no key: the output keeps the input order.
  for (const char* keys : {"", "0", "garbage"}) {
    Filesort(params(path("in.dat"), path("out.dat"), 0, "R").c_str(), keys);
    const auto order = record_numbers(path("out.dat"));
    ASSERT_EQ(order.size(), 3000u) << keys;
    for (uint32_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], i + 1) << keys;
  }
}

TEST_F(FilesortTest, OptionsChooseTheEntries) {
  const std::vector<Field> fields = {{0, 4, UINT, "UI"}, {20, 6, TEXT, "CSS"}};
  const Sample s = make_sample(fields, 4500, 7);
  // A header of 100 bytes: kept before whole records, left out otherwise,
  // and record numbers count from the first record after it.
  const Bytes header(100, 'h');
  Bytes file = header;
  file.insert(file.end(), s.data.begin(), s.data.end());
  write_file(path("in.dat"), file);
  const std::vector<uint32_t> order = gnu_order(fields, s);
  // Record numbers start at 1 and the sample holds no header, so number 1 is at offset 0.
  const auto record = [&](uint32_t recno) { return s.data.data() + (recno - 1) * kRec; };
  const auto keybytes = [&](uint32_t recno) {
    Bytes k(record(recno), record(recno) + 4);
    k.insert(k.end(), record(recno) + 20, record(recno) + 26);
    return k;
  };
  const auto le = [](uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  };
  struct Case {
    const char* options;
    // Entry length in bytes: the keys take 4 + 6 = 10, and a record number adds 4.
    int entry;
  } cases[] = {{"", kRec}, {"k", 10}, {"RK", 14}, {" k r ", 14}};
  for (const auto& c : cases) {
    const int32_t n = Filesort(params(path("in.dat"), path("out.dat"), 100, c.options).c_str(),
                               key_string(fields).c_str());
    EXPECT_EQ(n, 4500) << c.options;
    // The header is expected only in front of whole records.
    Bytes want = std::string(c.options).empty() ? header : Bytes();
    for (uint32_t r : order) {
      Bytes e;
      const std::string o = c.options;
      if (o.empty()) {
        e.assign(record(r), record(r) + kRec);
      } else if (o == "k") {
        e = keybytes(r);
      } else if (o == "RK") {
        e = le(r);
        const Bytes k = keybytes(r);
        e.insert(e.end(), k.begin(), k.end());
      } else {
        // Options " k r " put the keys before the number, the reverse of "RK", and show that
        // blanks and case do not matter.
        e = keybytes(r);
        const Bytes l = le(r);
        e.insert(e.end(), l.begin(), l.end());
      }
      ASSERT_EQ(static_cast<int>(e.size()), c.entry);
      want.insert(want.end(), e.begin(), e.end());
    }
    EXPECT_EQ(read_file(path("out.dat")), want) << c.options;
  }
}

// The result must not depend on the memory allowed. With the smallest limit the runs shrink from
// 20 to 10, 5, 3, 2 and 1; the odd run out at 5 and at 3 is the one carried up.
TEST_F(FilesortTest, SmallAreasMergeOverManyLevels) {
  const std::vector<Field> fields = {{0, 4, UINT, "UI"}};
  const Sample s = make_sample(fields, 5000, 99);
  write_file(path("in.dat"), s.data);
  const std::vector<uint32_t> want = gnu_order(fields, s);
  // 30000 bytes give runs of 253 records and merges of two runs at a time:
  // 20 runs over five levels, with single runs carried up.
  for (const char* limit : {"30000", "60000", "200000"}) {
    setenv("QOB_FAR_LIMIT", limit, 1);
    EXPECT_EQ(Filesort(params(path("in.dat"), path("out.dat"), 0, "R").c_str(), "0,4,UI"), 5000);
    EXPECT_EQ(record_numbers(path("out.dat")), want) << limit;
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"in.dat", "out.dat"}));
}

TEST_F(FilesortTest, InPlaceSortKeepsTheHeader) {
  const std::vector<Field> fields = {{0, 4, UINT, "UI"}, {20, 6, TEXT, "CSS"}};
  const Sample s = make_sample(fields, 3000, 5);
  Bytes header(4096);
  // The pattern repeats only after 256 bytes, so a header moved by a smaller distance would not
  // compare equal.
  for (size_t i = 0; i < header.size(); ++i) header[i] = static_cast<uint8_t>(i * 7 + 3);
  const auto in_place = [&](const Bytes& records, const Bytes& tail) {
    Bytes file = header;
    file.insert(file.end(), records.begin(), records.end());
    file.insert(file.end(), tail.begin(), tail.end());
    // The file is created in upper case and named in lower case in the call. The sort must find it
    // and write back under the existing name, which the final listing confirms.
    write_file(path("LIST.DAT"), file);
    return Filesort(params(path("list.dat"), "", 4096, "").c_str(), key_string(fields).c_str());
  };

  // A trailing partial record is dropped.
  EXPECT_EQ(in_place(s.data, Bytes(17, 0xEE)), 3000);
  Bytes want = header;
  for (uint32_t r : gnu_order(fields, s))
    want.insert(want.end(), s.data.begin() + (r - 1) * kRec, s.data.begin() + r * kRec);
  EXPECT_EQ(read_file(path("LIST.DAT")), want);

  // No whole record after the header: the header stays, nothing else.
  EXPECT_EQ(in_place(Bytes(), Bytes(31, 1)), 0);
  EXPECT_EQ(read_file(path("LIST.DAT")), header);
  EXPECT_EQ(listing(), (std::vector<std::string>{"LIST.DAT"}));
}

// The rows sit at the limits: length 8193 is one too many, position 32 is the first outside a
// 32-byte record, and 28 + 8 = 36 runs past its end. Option K without keys also fails, as its
// entries would be empty. In the last row only the temporary directory is missing, since the
// output is the input itself.
TEST_F(FilesortTest, FailuresEndInTheDialog) {
  write_file(path("in.dat"), Bytes(10 * kRec, 'a'));
  const std::string in = path("in.dat");
  struct Case {
    std::string params;
    const char* keys;
    const char* error;
  } cases[] = {
      {"", "0,4,UI", "Input file not specified"},
      {" * ,x", "0,4,UI", "Input file not specified"},
      {in + ",,,0", "0,4,UI", "Invalid record length"},
      {in + ",,,8193", "0,4,UI", "Invalid record length"},
      {in + ",,,32", "32,1,CSS", "Invalid field position in sort"},
      {in + ",,,32", "-1,1,CSS", "Invalid field position in sort"},
      {in + ",,,32", "28,8,CSS", "Invalid field size in sort"},
      {in + ",,,32", "0,0,CSS", "Invalid field size in sort"},
      {in + ",,,32", "0,4,UI,4,4,INT", "Invalid field type in sort"},
      {in + ",,,32,0,K", "", "Invalid field size in sort"},
      {path("missing.dat") + ",,,32", "0,4,UI", "Cannot open"},
      {in + "," + path("no/such/dir/out") + ",,32", "0,4,UI", "Cannot create"},
      {in + ",," + path("no/such/dir") + ",32", "0,4,UI", "Cannot create"},
  };
  for (const auto& c : cases) {
    EXPECT_FILE_ERROR(Filesort(c.params.c_str(), c.keys), "Filesort", c.error) << c.params;
  }
  // Set after the loop so that the rows above run without this limit and fail for their own
  // reasons.
  setenv("QOB_FAR_LIMIT", "100", 1);
  EXPECT_FILE_ERROR(Filesort((in + ",,,32").c_str(), "0,4,UI"), "Filesort",
                    "Insufficient memory");
}

}  // namespace
