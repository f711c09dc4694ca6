// The audiovisual catalog of the sample catalog builder. Same input, same
// bytes.
//
// Title keys begin at 32368 and run on past 32767 into negative numbers, as
// the keys of a catalog of more than 8191 titles do, so that the signed
// order of item keys differs from the file order. Generated catalogs begin
// at 4; their keys repeat after 16384 titles (keys are 16-bit).
#include "tools/catbuild_av.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/codetab.h"
#include "tools/catbuild_text.h"

namespace {

// Builds each audiovisual data file as a byte string in memory and writes it in one go. Titles
// come from a parsed text file or from a seeded generator; both give a list of AvTitle in which
// sets name their parts by index, so the list itself is not reordered. catbuild_av walks it
// through a permutation and gives each title its key and offset before its record and postings are
// made. The set index comes last, since it reads the keys and offsets of sets and parts alike.
// Parsing, generating and the set index read the code tables, which must be loaded first.
const char* const kTableLines[] = {
    "$$$$$$$ Audiovisual interest levels",
    "P   P    Preschool",
    "K   K    Kindergarten",
    "1   1    Grade 1",
    "2   2    Grade 2",
    "3   3    Grade 3",
    "4   4    Grade 4",
    "5   5    Grade 5",
    "6   6    Grade 6",
    "7   7    Grade 7",
    "8   8    Grade 8",
    "9   9    Grade 9",
    "10  10   Grade 10",
    "11  11   Grade 11",
    "12  12   Grade 12",
    "A   A    Adult",
    "$$$$$$$ Audiovisual formats",
    "V  VHS  Videocassette (VHS)",
    "L  LD   Laser disc",
    "F  FS   Filmstrip with cassette",
    "A  CAS  Audiocassette",
    "C  CD   Compact disc",
    "K  KIT  Book and cassette kit",
    "$$$$$$$ Audiovisual review sources",
    "V  VRQ     Video Review Quarterly",
    "S  SLMN    School Library Media Notes",
    "C  AVCC    AV Classroom Critic",
    "L  LMJ     Library Media Journal",
    "A  AUDW    Audio World for Schools",
    "P  PSG     Parents' Screen Guide",
    "$$$$$$$ Audiovisual languages",
    "E  English",
    "S  Spanish",
    "F  French",
    "B  Spanish/English",
    "$$$$$$$ Audiovisual catalog",
    "Science and Nature Video Series",
    "History and Social Studies Series",
    "Literature and Storytelling on Audio",
    "Health and Guidance Series",
};

// Items of these formats are audio items: their numbers have an eighth
// character.
const char kAudioFormats[] = "ACK";
// The code written in the file's first language line; the catalog stores a
// blank for it.
const char kFirstLanguage = 'E';

using catbuild::fail;
using catbuild::split;
using catbuild::trim;
using catbuild::upper;

// Cuts or pads with blanks to exactly w bytes: fixed("385", 9) is "385" and six blanks. Record
// layouts rely on this width, and a longer text loses its end without an error, so lengths are
// checked before.
std::string fixed(const std::string& s, size_t w) {
  std::string f = s.substr(0, std::min(s.size(), w));
  f.resize(w, ' ');
  return f;
}

// Low byte first, whatever the machine's own byte order. The shift is done on the unsigned value,
// so -1 goes out as four FF bytes.
void put32(std::string& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// Low byte first as in put32: 32368 is 7E70 in hex and is written as 70 7E.
void put16(std::string& b, int16_t v) {
  b += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
  b += static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

// A stream that failed to open stays failed through the write, so the one check at the end covers
// the open as well.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + path);
}

// ---------------------------------------------------------------------------
// Titles
// ---------------------------------------------------------------------------

struct Item {
  char format = ' ';
  std::string number;
  // In cents.
  int32_t price = 0;
  std::string note;
  // Blank stands for the first language of the table, as language_code returns it.
  char language = ' ';
};

// One title, set or part of a set. The source reader or the generator fills the upper fields;
// sort_key, offset and key are set by catbuild_av and mean nothing before that.
struct AvTitle {
  std::string title, author, publisher, year, dewey, interest, supplement, notes;
  int cls = 0;  // 0 nonfiction, 1 fiction, 2 biography, 3 easy
  char language = ' ';
  std::vector<std::string> keywords, reviews, core;
  std::vector<Item> items;
  // 1 for a plain title or a part, the number of parts for a set; the record stores it in one
  // byte.
  int pieces = 1;
  // a set: its catalog line, its parts (titles of this list, by index)
  int set_catalog = -1;
  std::vector<std::string> part_names;
  int32_t part_price = 0;
  std::vector<size_t> parts;
  // computed
  std::string sort_key;
  // Byte position of the title's record in AVAN.DAT; postings and set records point there.
  int32_t offset = 0;
  // The key of the first item. Item s has key + s, which is why titles are numbered four apart.
  int16_t key = 0;
};

// Reads dollars and returns cents. The whole text must be a number from 0 to 99999. The added half
// rounds to the nearest cent: 19.99 * 100 falls just below 1999 in floating point and would
// otherwise be cut to 1998.
int32_t parse_price(const std::string& v, const std::string& where) {
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || *end != 0 || d < 0 || d > 99999.0) fail(where + ": bad price " + v);
  return static_cast<int32_t>(d * 100 + 0.5);
}

// Exact comparison, so letter case counts.
bool in_table(CodeTableId id, const std::string& abbrev) {
  const CodeTable& t = cat_tables[id];
  for (int i = 0; i < t.count; i++)
    if (abbrev == t.entries[i].abbrev) return true;
  return false;
}

// Takes one letter in either case and returns the code as the catalog stores it: "e" gives a
// blank, "s" gives 'S'. The function has no return after the last fail, so it relies on fail not
// coming back.
char language_code(const std::string& v, const std::string& where) {
  if (v.size() != 1) fail(where + ": language is one code letter: " + v);
  char c = upper(v)[0];
  if (c == kFirstLanguage) return ' ';
  const CodeTable& t = cat_tables[CT_AV_LANGUAGE];
  // Entry 0 is the first language, already answered above with a blank.
  for (int i = 1; i < t.count; i++)
    if (t.entries[i].code[0] == c) return c;
  fail(where + ": unknown language " + v);
}

// Parses one item value. "V 9000010 19.95 NET lang=S" gives format V, number 9000010, 1995 cents,
// note NET and language S; without lang= the item takes the title's language, passed in as
// language.
Item parse_item(const std::string& v, char language, const std::string& where) {
  std::vector<std::string> tok = split(v, ' ');
  if (tok.size() < 3 || tok.size() > 5) fail(where + ": item is 'format number price [note] [lang=X]'");
  Item it;
  if (tok[0].size() != 1) fail(where + ": format is one code letter: " + tok[0]);
  it.format = upper(tok[0])[0];
  bool known = false;
  const CodeTable& f = cat_tables[CT_AV_FORMAT];
  for (int i = 0; i < f.count; i++)
    if (f.entries[i].code[0] == it.format) known = true;
  if (!known) fail(where + ": unknown format " + tok[0]);
  it.number = upper(tok[1]);
  bool audio = std::strchr(kAudioFormats, it.format) != nullptr;
  // The length is tested first, so number[7] is read only when there is an eighth character.
  if (it.number.size() != (audio ? 8u : 7u) || (audio && (it.number[7] < 'A' || it.number[7] > 'Z')))
    fail(where + (audio ? ": an audio item number has 7 digits and a letter: "
                        : ": a video item number has 7 characters: ") + tok[1]);
  it.price = parse_price(tok[2], where);
  it.language = language;
  // The note and lang= may stand in either order. A note is held to 5 characters because the
  // record has 5 bytes for it.
  for (size_t i = 3; i < tok.size(); i++) {
    if (tok[i].rfind("lang=", 0) == 0)
      it.language = language_code(tok[i].substr(5), where);
    else if (tok[i].size() <= 5)
      it.note = tok[i];
    else
      fail(where + ": a price note has at most 5 characters: " + tok[i]);
  }
  return it;
}

// Keeps the title within what av_record can hold: four item slots, 4 bytes of year, 9 of Dewey
// number and 8 of interest levels. Longer values would be cut by fixed without notice. At least
// one item is needed because add_parts and set_index read items[0].
void check_title(const AvTitle& t, const std::string& where) {
  if (t.title.empty()) fail(where + ": title missing");
  if (t.items.empty() || t.items.size() > 4) fail(where + ": one to four items");
  if (t.year.size() != 4 && !t.year.empty()) fail(where + ": year has four digits");
  if (t.dewey.size() > 9) fail(where + ": Dewey number of more than 9 characters");
  if (t.interest.size() > 8) fail(where + ": interest levels of more than 8 characters");
  // A range is checked by its ends: "K-3" looks up K and 3.
  for (const std::string& level : split(t.interest, '-'))
    if (!in_table(CT_AV_INTEREST, level)) fail(where + ": unknown interest level " + level);
  for (const std::string& r : t.reviews)
    if (!in_table(CT_AV_REVIEW, r)) fail(where + ": unknown review source " + r);
  if (t.set_catalog >= cat_tables[CT_AV_CATALOG].count) fail(where + ": no such audiovisual catalog line");
}

// A set's parts: titles of their own with the set's fields.
void add_parts(std::vector<AvTitle>& titles, size_t set_index) {
  // A copy, not a reference: the push_back below may move the vector's storage, and base points
  // into this copy.
  const AvTitle set = titles[set_index];
  const Item& base = set.items[0];
  // The seven digits are counted on in steps of ten and the audio letter, if there is one, is put
  // back. A set numbered 9000010C has parts 9000020C, 9000030C and so on. For a seven-character
  // number the suffix is empty.
  long number = std::atol(base.number.substr(0, 7).c_str());
  std::string suffix = base.number.substr(7);
  int n = static_cast<int>(set.part_names.size());
  for (int i = 0; i < n; i++) {
    AvTitle p = set;
    // The part starts as a copy of the set, so what makes it a set has to be cleared, or set_index
    // would list it as a series too.
    p.set_catalog = -1;
    p.part_names.clear();
    p.parts.clear();
    p.pieces = 1;
    p.title = set.title + ": " + set.part_names[static_cast<size_t>(i)];
    p.supplement = "";
    p.notes = "Part " + std::to_string(i + 1) + " of " + std::to_string(n) + " in the series " + set.title + ".";
    Item it = base;
    char num[24];
    std::snprintf(num, sizeof num, "%07ld", number + 10L * (i + 1));
    it.number = num + suffix;
    it.price = set.part_price;
    it.note = "";
    p.items = {it};
    // The size before the push is the index the part is about to get, so this line must stay ahead
    // of the next.
    titles[set_index].parts.push_back(titles.size());
    titles.push_back(p);
  }
  titles[set_index].pieces = n;
}

// Reads blocks of "field: value" lines ended by blank lines. Lines starting with # are skipped and
// do not end a block. Fields gather in t until close checks the title and stores it; any error
// goes to fail.
std::vector<AvTitle> read_source(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::vector<AvTitle> titles;
  std::vector<size_t> sets;
  AvTitle t;
  std::vector<std::string> item_lines;
  bool open = false;
  int line_no = 0, start_line = 0;
  std::string line;
  auto where = [&]() { return path + ":" + std::to_string(line_no); };
  // Items are parsed only here because the language line, their default, may come after the item
  // lines. For this reason errors in items and title checks name the block's first line, not the
  // line of the item.
  auto close = [&]() {
    if (!open) return;
    std::string at = path + ":" + std::to_string(start_line);
    for (const std::string& v : item_lines) t.items.push_back(parse_item(v, t.language, at));
    check_title(t, at);
    // Noted before the push, when the size is still this title's index.
    if (t.set_catalog >= 0) sets.push_back(titles.size());
    titles.push_back(t);
    t = AvTitle();
    item_lines.clear();
    open = false;
  };
  while (std::getline(in, line)) {
    ++line_no;
    std::string s = trim(line);
    if (s.empty()) {
      close();
      continue;
    }
    if (s[0] == '#') continue;
    // Only the first colon splits, so a value may itself contain colons.
    size_t colon = s.find(':');
    if (colon == std::string::npos) fail(where() + ": expected 'field: value'");
    std::string key = s.substr(0, colon), v = trim(s.substr(colon + 1));
    if (!open) open = true, start_line = line_no;
    if (key == "title") t.title = v;
    else if (key == "author") t.author = v;
    else if (key == "publisher") t.publisher = v;
    else if (key == "year") t.year = v;
    else if (key == "dewey") t.dewey = upper(v);
    else if (key == "interest") t.interest = v;
    else if (key == "language") t.language = language_code(v, where());
    else if (key == "keywords") t.keywords = split(v, ',');
    else if (key == "reviews") t.reviews = split(v, ' ');
    else if (key == "core") t.core = split(upper(v), ' ');
    else if (key == "supplement") t.supplement = v;
    else if (key == "notes") t.notes = v;
    else if (key == "item") item_lines.push_back(v);
    else if (key == "set") t.set_catalog = std::atoi(v.c_str());
    else if (key == "parts") t.part_names = split(v, '|');
    else if (key == "part-price") t.part_price = parse_price(v, where());
    else if (key == "class") {
      static const char* const kClasses[] = {"nonfiction", "fiction", "biography", "easy"};
      t.cls = -1;
      for (int c = 0; c < 4; c++)
        if (v == kClasses[c]) t.cls = c;
      if (t.cls < 0) fail(where() + ": unknown class " + v);
    } else {
      fail(where() + ": unknown field " + key);
    }
  }
  // The last block need not be followed by a blank line.
  close();
  // Parts are appended after the whole file is read, so the indexes kept in sets stay right while
  // the list grows.
  for (size_t s : sets) add_parts(titles, s);
  // Done after the parts are added, so the numbers made up for parts are checked against the
  // listed ones too.
  std::map<std::string, bool> seen;
  for (const AvTitle& x : titles)
    for (const Item& it : x.items) {
      if (seen[it.number]) fail(path + ": item number " + it.number + " used twice");
      seen[it.number] = true;
    }
  return titles;
}

// ---------------------------------------------------------------------------
// A generated catalog (benchmarks)
// ---------------------------------------------------------------------------

using catbuild::Lcg;

// Makes n titles from a fixed seed. The draws form one sequence, so adding, removing or moving a
// call of r changes the values that follow it.
std::vector<AvTitle> synthetic(long n) {
  static const char* const kTopic[] = {"Volcanoes", "Sharks", "Planets", "Weather", "Insects", "Whales",
                                       "Trains", "Castles", "Deserts", "Magnets", "Oceans", "Forests",
                                       "Music", "Painting", "Soccer", "Nutrition", "Maps", "Pioneers"};
  static const char* const kKind[] = {"All About", "Discovering", "The World of", "Exploring", "Inside"};
  static const char* const kLast[] = {"Marsh", "Pike", "Holloway", "Whitcomb", "Ferris", "Lindqvist",
                                      "Okafor", "Delgado", "Tamura", "Vance", "Rutledge", "Sorensen",
                                      "Hartwell", "Bramley", "Quist", "Fairbanks", "Calloway", "Winslow"};
  static const char* const kFirst[] = {"Eleanor", "Samuel", "Grace", "Ramon", "Kenji", "Oliver", "Nora",
                                       "Edwin", "Alice", "Peter", "Martin", "Lucy"};
  static const char* const kSyllable[] = {"", "er", "in", "ow", "ley", "ton", "ard", "ick", "sen", "ott"};
  static const char* const kPub[] = {"Lantern Hill Media", "Bluestem Video", "Copperleaf Films",
                                     "Harbor Light Audio", "Quillon Studios", "Tamarack Learning"};
  // Runs parallel to kTopic: the same index picks the topic and its Dewey number, so both arrays
  // must keep the same length and order.
  static const char* const kDewey[] = {"551.21", "597.31", "523.2", "551.6", "595.7", "599.5", "385",
                                       "940.1", "574.5", "537", "551.46", "582.16", "780", "750",
                                       "796.334", "613.2", "912", "978"};
  static const char* const kInterest[] = {"P-2", "K-3", "2-5", "4-8", "6-9", "7-12", "9-A", "A"};
  static const char* const kReview[] = {"VRQ", "SLMN", "AVCC", "LMJ", "AUDW", "PSG"};
  static const char* const kCore[] = {"ELEMENTARY", "SECONDARY", "PUBLIC"};
  static const char kFormats[] = "VLFACK";
  // Four blanks of six letters, so about two items in three are in the first language.
  static const char kLanguages[] = "    SB";
  // At least 1, because the set's catalog line is taken modulo this number.
  const int catalogs = cat_tables[CT_AV_CATALOG].count > 0 ? cat_tables[CT_AV_CATALOG].count : 1;
  Lcg r{19960915};
  std::vector<AvTitle> out;
  out.reserve(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    AvTitle t;
    size_t topic = r.next() % (sizeof kTopic / sizeof kTopic[0]);
    t.cls = static_cast<int>(r.next() % 4);
    t.title = std::string(r.pick(kKind)) + " " + kTopic[topic] + " " + std::to_string(i / 100 + 1);
    t.author = std::string(r.pick(kLast)) + kSyllable[r.next() % 10] + kSyllable[r.next() % 10] + ", " +
               r.pick(kFirst);
    t.publisher = r.pick(kPub);
    t.year = std::to_string(1980 + r.next() % 17);
    // Biographies get 921, nonfiction the number of its topic; fiction and easy titles have none.
    if (t.cls == 0 || t.cls == 2) t.dewey = t.cls == 2 ? "921" : kDewey[topic];
    t.interest = r.pick(kInterest);
    t.keywords = {kTopic[topic], r.pick(kTopic)};
    for (int k = static_cast<int>(r.next() % 3); k > 0; --k) t.reviews.push_back(r.pick(kReview));
    if (r.next() % 3 == 0) t.core = {r.pick(kCore)};
    t.notes = "A title of the generated benchmark catalog about " + std::string(kTopic[topic]) + ".";
    int items = 1 + static_cast<int>(r.next() % 4);
    for (int s = 0; s < items; ++s) {
      Item it;
      it.format = kFormats[r.next() % 6];
      char num[24];
      // Four numbers are set aside for each title, so none repeats: title 3, slot 2 gives 7000014.
      // Audio items then get their format letter as the eighth character.
      std::snprintf(num, sizeof num, "%07ld", 7000000L + i * 4 + s);
      it.number = num;
      if (std::strchr(kAudioFormats, it.format)) it.number += it.format;
      it.price = 995 + static_cast<int32_t>(r.next() % 9000);
      it.language = kLanguages[r.next() % 6];
      t.items.push_back(it);
    }
    // Every 25th title is a set of the four titles after it.
    if (i % 25 == 0 && i + 4 < n) {
      t.set_catalog = static_cast<int>((i / 25) % catalogs);
      t.pieces = 4;
      // These indexes point at titles the next four rounds will add; the test on i + 4 ensures
      // that they exist in the end.
      for (long p = 1; p <= 4; ++p) t.parts.push_back(static_cast<size_t>(i + p));
    }
    out.push_back(std::move(t));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

std::string title_sort_key(const std::string& title) {
  // Each article ends in a blank, so THEATER keeps its THE. Only one is dropped, and then all but
  // letters A to Z, digits and blanks: "The World: Bees!" sorts as "WORLD BEES".
  static const char* const kArticles[] = {"A ", "AN ", "THE ", "EL ", "LA ", "LOS ", "LAS ", "LE ", "LES "};
  std::string u = upper(title);
  for (const char* a : kArticles)
    if (u.rfind(a, 0) == 0) {
      u = u.substr(std::strlen(a));
      break;
    }
  std::string key;
  for (char c : u)
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') key += c;
  return key;
}

// The fixed part is 112 bytes: 1 for the pieces, 21 for year, Dewey number and interest, then four
// slots each of number (44), price (16), language (4), note (20) and format (4), and 2 for the
// key. Unused slots are filled with blanks or zeros so that later fields keep their places. The
// key must be set before the call.
std::string av_record(const AvTitle& t) {
  std::string b;
  b += static_cast<char>(static_cast<int8_t>(t.pieces));
  b += fixed(t.year, 4) + fixed(t.dewey, 9) + fixed(t.interest, 8);
  for (size_t s = 0; s < 4; s++) b += fixed(s < t.items.size() ? t.items[s].number : "", 11);
  for (size_t s = 0; s < 4; s++) put32(b, s < t.items.size() ? t.items[s].price : 0);
  for (size_t s = 0; s < 4; s++) b += s < t.items.size() ? t.items[s].language : ' ';
  for (size_t s = 0; s < 4; s++) b += fixed(s < t.items.size() ? t.items[s].note : "", 5);
  for (size_t s = 0; s < 4; s++) b += s < t.items.size() ? t.items[s].format : ' ';
  put16(b, t.key);
  std::string reviews;
  for (const std::string& r : t.reviews) reviews += (reviews.empty() ? "" : ";") + r;
  const std::string* texts[] = {&t.title, &t.publisher, &t.author, &reviews, &t.supplement, &t.notes};
  for (const std::string* f : texts) {
    // The texts have no length field; these two bytes alone mark their ends, so neither may occur
    // inside one.
    if (f->find_first_of("\xCC\xD3") != std::string::npos)
      fail("title record of " + t.title + ": a text holds a separator byte (0xCC or 0xD3)");
    b += *f;
    b += '\xCC';
  }
  // The readers take at most 4094 text bytes (separators included).
  if (b.size() - 112 > 4094) fail("title record of " + t.title + ": texts longer than 4094 bytes");
  // Added after the length test, so this end mark is not counted in the 4094 bytes.
  b += '\xD3';
  return b;
}

// Squeezed words of a text (the index's word form), each cut to 15.
std::vector<std::string> words_of(const std::string& text, bool drop_stopwords) {
  // The key routine works in place on a writable buffer ended by a zero byte; the words are then
  // read back from it, separated by commas.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  cat_normalize_keys(buf.data(), ", .-+*", drop_stopwords);
  std::vector<std::string> out;
  for (std::string w : split(buf.data(), ',')) {
    w.erase(std::remove(w.begin(), w.end(), '*'), w.end());
    if (!w.empty()) out.push_back(w.substr(0, 15));
  }
  return out;
}

// One reference from a key to an item. The key number is the order of first use while postings are
// gathered, and the rank in sorted order once write has run.
struct Posting {
  uint32_t key;  // index into the key table
  int16_t item;
  int32_t offset;
};

// Collects index entries and writes them sorted. All add calls come first and write follows once:
// write turns key numbers into ranks, after which they no longer match those in ids_.
class Postings {
 public:
  void add(const char* type, const std::string& key, int16_t item, int32_t offset) {
    // 17 characters: two digits of type, then the text cut or padded to 15. Year 1996 becomes
    // "021996" and eleven blanks.
    std::string k = std::string(type, 2) + fixed(key, 15);
    // The size of keys_ is the next free number; it is used only if the key is new, otherwise the
    // old number stays.
    auto [it, fresh] = ids_.try_emplace(k, static_cast<uint32_t>(keys_.size()));
    if (fresh) keys_.push_back(k);
    list_.push_back({it->second, item, offset});
  }
  // AVIX.IDX (directory and keys) and AVPTR.DAT.
  void write(const std::string& dir) {
    // order lists key numbers in sorted order and rank is its inverse. If keys 0, 1, 2 have types
    // 12, 02, 06, order is 1, 2, 0 and rank is 2, 0, 1.
    std::vector<uint32_t> order(keys_.size());
    for (uint32_t i = 0; i < order.size(); i++) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
    std::vector<uint32_t> rank(keys_.size());
    for (uint32_t i = 0; i < order.size(); i++) rank[order[i]] = i;
    for (Posting& p : list_) p.key = rank[p.key];
    // Item keys compare as signed numbers, so -32768 comes before 4. Equal entries end up side by
    // side, as the removal of duplicates needs; they arise when a title repeats a word.
    std::sort(list_.begin(), list_.end(), [](const Posting& a, const Posting& b) {
      if (a.key != b.key) return a.key < b.key;
      if (a.item != b.item) return a.item < b.item;
      return a.offset < b.offset;
    });
    list_.erase(std::unique(list_.begin(), list_.end(),
                            [](const Posting& a, const Posting& b) {
                              return a.key == b.key && a.item == b.item && a.offset == b.offset;
                            }),
                list_.end());
    // Records count from 1 and the 20 directory records come first.
    const int32_t first_key_record = 21;
    std::string ptr, keys;
    size_t at = 0;
    for (uint32_t k = 0; k < order.size(); k++) {
      keys += keys_[order[k]];
      // Where this key's postings start in AVPTR.DAT. They run up to the start of the next key, at
      // 6 bytes each.
      put32(keys, static_cast<int32_t>(ptr.size()));
      // at only moves forward, since the postings are sorted by the same rank that k counts.
      for (; at < list_.size() && list_[at].key == k; at++) {
        put32(ptr, list_[at].offset);
        put16(ptr, list_[at].item);
      }
    }
    // The directory: record i names the first record of key type i; types
    // after the last one present are -1 (their range runs to the end).
    std::string ix;
    // A type without keys gets the start of the next type present, which makes its range empty: if
    // type 04 is missing, records 4 and 5 hold the same number.
    for (int type = 1; type <= 20; type++) {
      int32_t first = -1;
      for (uint32_t k = 0; k < order.size(); k++)
        if (std::atoi(keys_[order[k]].substr(0, 2).c_str()) >= type) {
          first = first_key_record + static_cast<int32_t>(k);
          break;
        }
      // The filler makes a directory record 21 bytes long, the same as a key record, so both can
      // be found by record number.
      ix += "00" + std::string(15, ' ');
      put32(ix, first);
    }
    write_file(dir + "/AVIX.IDX", ix + keys);
    write_file(dir + "/AVPTR.DAT", ptr);
  }
  size_t keys() const { return keys_.size(); }
  size_t postings() const { return list_.size(); }

 private:
  // Used only for lookup; its iteration order never reaches the files, which keeps the output
  // repeatable.
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<std::string> keys_;
  std::vector<Posting> list_;
};

// Enters each item of the title under the title's own keys as well as under its own, so a search
// by title word finds every item. Needs t.key and t.offset to be set.
void title_postings(Postings& p, const AvTitle& t) {
  std::vector<std::string> author = words_of(t.author, false), publisher = words_of(t.publisher, true),
                           title = words_of(t.title, true), keywords;
  for (const std::string& k : t.keywords)
    for (const std::string& w : words_of(k, true)) keywords.push_back(w);
  for (size_t s = 0; s < t.items.size(); s++) {
    const Item& it = t.items[s];
    // Title keys are multiples of four, so adding up to 3 never steps over 32767.
    int16_t item = static_cast<int16_t>(t.key + static_cast<int>(s));
    if (!t.year.empty()) p.add("02", t.year, item, t.offset);
    p.add("03", std::string(1, it.format), item, t.offset);
    for (const std::string& r : t.reviews) p.add("04", r, item, t.offset);
    p.add("05", std::string(1, it.language), item, t.offset);
    for (const std::string& w : author) p.add("06", w, item, t.offset);
    for (const std::string& w : publisher) p.add("07", w, item, t.offset);
    if (!t.dewey.empty()) p.add("08", t.dewey, item, t.offset);
    for (const std::string& w : keywords) p.add("09", w, item, t.offset);
    p.add("10", std::string(1, static_cast<char>('0' + t.cls)), item, t.offset);
    p.add("11", it.number, item, t.offset);
    for (const std::string& w : title) p.add("12", w, item, t.offset);
    for (const std::string& c : t.core) p.add("13", c, item, t.offset);
  }
}

// AVSET.IDX: record 1 unused; the catalogs; an end record; the series of
// each catalog; an end record; the items of each series.
std::string set_index(const std::vector<AvTitle>& titles) {
  const int catalogs = cat_tables[CT_AV_CATALOG].count;
  std::vector<std::vector<size_t>> series(static_cast<size_t>(catalogs));
  for (size_t i = 0; i < titles.size(); i++)
    if (titles[i].set_catalog >= 0 && titles[i].set_catalog < catalogs)
      series[static_cast<size_t>(titles[i].set_catalog)].push_back(i);
  for (auto& s : series)  // in file order
    std::sort(s.begin(), s.end(), [&](size_t a, size_t b) { return titles[a].offset < titles[b].offset; });
  struct Rec {
    int32_t first_child, offset;
    int16_t code;
  };
  std::vector<Rec> recs;
  recs.push_back({0, -1, 0});
  int32_t series_count = 0;
  for (const auto& s : series) series_count += static_cast<int32_t>(s.size());
  // Record numbers count from 1. With four catalogs, 1 is unused, 2 to 5 are the catalogs, 6 is
  // the end record and the series start at 7. Two series would take 7 and 8, with their end record
  // at 9 and the items from 10.
  const int32_t series_start = catalogs + 3;
  const int32_t series_end = series_start + series_count;  // the end record
  int32_t next = series_start;
  for (int c = 0; c < catalogs; c++) {
    // A record holds only the start of its children; the end is the start in the record after it.
    // A catalog without series therefore has the same start as its successor, and the end record
    // serves the last one.
    recs.push_back({next, -1, static_cast<int16_t>(c)});
    next += static_cast<int32_t>(series[static_cast<size_t>(c)].size());
  }
  recs.push_back({series_end, -1, 0});
  // The items of a series: of each part, the items in the set's format.
  std::vector<std::vector<std::pair<int32_t, int16_t>>> items;
  for (const auto& s : series)
    for (size_t i : s) {
      const AvTitle& set = titles[i];
      std::vector<std::pair<int32_t, int16_t>> list;
      for (size_t p : set.parts) {
        const AvTitle& part = titles[p];
        bool any = false;
        for (size_t k = 0; k < part.items.size(); k++)
          if (part.items[k].format == set.items[0].format) {
            list.push_back({part.offset, static_cast<int16_t>(part.key + static_cast<int>(k))});
            any = true;
          }
        // A part with no item in the set's format is still listed, by its first item.
        if (!any) list.push_back({part.offset, part.key});
      }
      items.push_back(list);
    }
  int32_t item_next = series_end + 1;
  size_t k = 0;
  for (const auto& s : series)
    for (size_t i : s) {
      recs.push_back({item_next, titles[i].offset, titles[i].key});
      // k counts through the lists in the order they were built above, so both loops must visit
      // the series alike.
      item_next += static_cast<int32_t>(items[k++].size());
    }
  recs.push_back({item_next, -1, 0});
  for (const auto& list : items)
    for (auto [offset, code] : list) recs.push_back({0, offset, code});
  std::string b;
  // Each record takes 10 bytes.
  for (const Rec& r : recs) {
    put32(b, r.first_child);
    put32(b, r.offset);
    put16(b, r.code);
  }
  return b;
}

}  // namespace

std::string catbuild_av_table_text() {
  std::string t;
  for (const char* line : kTableLines) {
    t += line;
    t += "\r\n";
  }
  return t;
}

void catbuild_av(const std::string& dir, const std::string& source, long synthetic_count) {
  std::vector<AvTitle> titles = synthetic_count > 0 ? synthetic(synthetic_count) : read_source(source);
  // File order: by title. Parts and sets are found by index, so the order
  // is applied through a permutation.
  std::vector<size_t> order(titles.size());
  for (size_t i = 0; i < order.size(); i++) {
    order[i] = i;
    titles[i].sort_key = title_sort_key(titles[i].title);
  }
  // Generated titles stay in the order they were made. For a source file the stable sort keeps
  // titles with equal sort keys in source order, so the result is fixed.
  if (synthetic_count <= 0)
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return titles[a].sort_key < titles[b].sort_key; });
  std::string avan;
  Postings postings;
  int key = synthetic_count > 0 ? 4 : 32368;
  for (size_t i : order) {
    AvTitle& t = titles[i];
    // key counts on as an int and only the stored value wraps: after 100 titles from 32368 it is
    // 32768, stored as -32768.
    t.key = static_cast<int16_t>(static_cast<uint16_t>(key & 0xFFFF));
    key += 4;
    // The length before the record is added is where it starts. Key and offset must both be set
    // before the two calls below use them.
    t.offset = static_cast<int32_t>(avan.size());
    avan += av_record(t);
    title_postings(postings, t);
  }
  write_file(dir + "/AVAN.DAT", avan);
  postings.write(dir);
  write_file(dir + "/AVSET.IDX", set_index(titles));
  // The posting count is read after write, which has dropped the duplicates.
  std::printf("%zu audiovisual titles, %zu keys, %zu postings written to %s\n", titles.size(), postings.keys(),
              postings.postings(), dir.c_str());
}
