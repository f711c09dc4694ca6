// qob-catbuild: writes a complete book and CD-ROM catalog into a directory,
// byte for byte in the layouts the programs read, from the readable titles
// file (tools/sample-titles.txt) or as a large generated catalog for
// benchmarks. Same input, same bytes: nothing depends on the clock.
//
//   qob-catbuild [--source FILE] [--av-source FILE] [--old-layout]
//                [--synthetic N] [--date MM/DD/YY] [--revised] OUTDIR
//
// A host tool: it writes with the standard library, not through the
// system's file layer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/bookcat.h"
#include "services/codetab.h"
#include "tools/catbuild_order.h"
#include "tools/catbuild_revise.h"
#include "tools/catbuild_sets.h"
#include "tools/catbuild_av.h"
#include "tools/catbuild_text.h"

#ifndef QOB_SAMPLE_TITLES
// Used when --source is absent. The path is relative to the current directory unless the build
// defines another.
#define QOB_SAMPLE_TITLES "tools/sample-titles.txt"
#endif
#ifndef QOB_SAMPLE_AV_TITLES
#define QOB_SAMPLE_AV_TITLES "tools/sample-av-titles.txt"
#endif

namespace {

// ---------------------------------------------------------------------------
// The code table and stop words shipped with the catalog
// ---------------------------------------------------------------------------

const char* const kTableLines[] = {
    "$$$$$$$ Book interest levels",
    "PS  PRE  Preschool",
    "PR  PRI  Primary (grades K-3)",
    "EL  ELE  Elementary (grades 3-6)",
    "IN  INT  Intermediate (grades 5-8)",
    "YA  YA   Young adult (grades 7-12)",
    "AD  ADL  Adult",
    "PF  PRO  Professional",
    "$$$$$$$ Set interest levels",
    "PR  PRIM   Primary grades",
    "EL  ELEM   Elementary grades",
    "IN  INTER  Intermediate grades",
    "YA  YADLT  Young adult",
    "AD  ADULT  Adult",
    "$$$$$$$ Binding",
    "LM  LIB  Library binding",
    "T   TRD  Trade hardcover",
    "P   PAP  Paperback",
    "R   REI  Reinforced paperback",
    "C   CDR  CD-ROM",
    "S   CDR  CD-ROM school edition",
    "K   CDR  CD-ROM lab pack",
    "N   CDR  CD-ROM network version",
    "$$$$$$$ Platforms",
    "-MAC-MD-MW-MDW-MW95W-       MAC  Macintosh",
    "-DOS-MD-DW-MDW-             DOS  DOS (IBM or compatible)",
    "-WIN-MW-DW-W95W-MDW-MW95W-  WIN  Windows (IBM or compatible)",
    "-W95-W95W-MW95W-            W95  Windows 95 (IBM or compatible)",
    "$$$$$$$ Book review sources",
    "A  LBR  Library Book Review",
    "a  LB*  Library Book Review (starred)",
    "B  SSJ  School Shelf Journal",
    "b  SS*  School Shelf Journal (starred)",
    "C  CBB  Children's Book Bulletin",
    "D  YAV  Young Adult Voices",
    "E  PWK  Publishing Week",
    "F  KRV  Kirkwood Reviews",
    "G  TLR  The Teaching Librarian",
    "H  RBC  Reference Books Chronicle",
    "$$$$$$$ ROM review sources",
    "M  MCR  Multimedia Classroom Review",
    "N  NSW  New Software Watch",
    "P  PCE  PC Educator",
    "R  RLT  Resource Library Technology",
    "$$$$$$$ Book languages",
    "E  English",
    "S  Spanish",
    "F  French",
    "G  German",
    "B  Spanish/English",
    "V  Vietnamese",
    "C  Chinese",
};

// The same text is parsed in main and written to QOBSTOP.DAT, so the words left out of the
// key-word index are those listed in the finished catalog.
const char kStopText[] =
    "A AN AND ARE AS AT BE BUT BY FOR FROM HAS HOW IN INTO IS IT ITS\r\n"
    "OF ON OR OUR THE THEIR THIS TO UP WAS WHAT WHEN WHERE WHO WHY WILL WITH\r\n"
    "YOU YOUR ALL BOOK BOOKS\r\n"
    "EL LA LOS LAS DE DEL Y UN UNA\r\n";

// Joins the lines with CR LF and adds the audio-visual part. The result is both parsed by main for
// its own checks and written out as QOBTABLE.DAT.
std::string table_text() {
  std::string t;
  for (const char* line : kTableLines) {
    t += line;
    t += "\r\n";
  }
  return t + catbuild_av_table_text();
}

// ---------------------------------------------------------------------------
// Code checks (the same rules the programs use when the user types them)
// ---------------------------------------------------------------------------

char isbn_check(const std::string& d9) {
  // ISBN-10 check: the nine digits are weighted 10 down to 2 and the check character brings the
  // sum to a multiple of 11, with X for 10. For "010000000" the sum is 9, and index 9 of the
  // string is '2'.
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (d9[static_cast<size_t>(i)] - '0') * (10 - i);
  return "0X987654321"[sum % 11];
}

// Letters continue after the digits, from A = 10 to Z = 35, so one weighted sum serves all forms
// of item numbers.
int item_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 0;  // blank or '-'
}

char item_check(const std::string& s6) {
  int sum = 0;
  // Weights run from 7 down to 2. "10000" with a blank behind it sums to 7, and index 7 gives the
  // check character '4'.
  for (int i = 0; i < 6; ++i) sum += item_value(s6[static_cast<size_t>(i)]) * (7 - i);
  return "0X987654321"[sum % 11];
}

// ---------------------------------------------------------------------------
// Titles
// ---------------------------------------------------------------------------

struct Title {
  // One title on its way from the source text or the generator to the records. The checks have
  // already put the codes in their stored form when they arrive here.
  std::string title, publisher, place, series, summary, system, platform, dewey, size;
  std::vector<std::string> authors, illustrators, subjects, notes, keywords, reviews;
  std::string isbn;  // 10 characters or empty
  std::string item;  // 6 characters as stored (a '-' in the sixth place is blank)
  std::string lc;    // 8 characters as stored or empty
  // A year of -1 means none was given. Reading levels are kept in tenths, so 3.4 is 34.
  int year = -1, pages = 0, reading = 0;
  char binding = 'T', language = ' ';
  // In cents.
  int32_t price = 0;
  std::string interest = "  ";
  uint8_t class_bits = 0;
  bool cdrom = false;
  // computed
  std::string sort_title;
  // Set by build: where the title's kit record begins and its 1-based rank in each of the other
  // orders.
  int32_t kit_offset = 0, author_place = 0, dewey_place = 0, pub_place = 0;
};

using catbuild::fail;
using catbuild::split;
using catbuild::trim;
using catbuild::upper;

int32_t parse_price(const std::string& v, const std::string& where) {
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  // The price record has three bytes, which hold at most 16777215 cents. Staying below 167772.00
  // keeps every accepted price within them.
  if (end == v.c_str() || d < 0 || d >= 167772.0) fail(where + ": bad price " + v);
  // Adding a half rounds to the nearest cent: a product of 1294.9999 becomes 1295 instead of 1294.
  return static_cast<int32_t>(d * 100 + 0.5);
}

std::string checked_isbn(const std::string& v, const std::string& where) {
  std::string d;
  // Hyphens and blanks may stand anywhere; the stored form has neither.
  for (char c : v)
    if (c != '-' && c != ' ') d += c;
  if (d.size() != 10) fail(where + ": ISBN needs 10 characters: " + v);
  // The tenth character is left to the comparison below, since it may be a capital X.
  for (int i = 0; i < 9; ++i)
    if (d[static_cast<size_t>(i)] < '0' || d[static_cast<size_t>(i)] > '9') fail(where + ": bad ISBN " + v);
  if (isbn_check(d.substr(0, 9)) != d[9]) fail(where + ": wrong ISBN check character " + v);
  return d;
}

// The three forms of item numbers: letter, three letters or digits, 1-9 or
// A-C, digit; five digits and a letter, blank or '-'; digit, four letters or
// digits, digit.
bool item_form(const std::string& six) {
  // Tests the six characters against a pattern: 9 is a digit, A a letter, X either of them, M the
  // month-like range of 1-9 or A-C, and * a letter, blank or '-'.
  auto fits = [&](const char* pattern) {
    for (int i = 0; i < 6; ++i) {
      char c = six[static_cast<size_t>(i)];
      bool digit = c >= '0' && c <= '9', letter = c >= 'A' && c <= 'Z';
      switch (pattern[i]) {
        case '9': if (!digit) return false; break;
        case 'A': if (!letter) return false; break;
        case 'X': if (!digit && !letter) return false; break;
        case 'M': if (!(c >= '1' && c <= '9') && !(c >= 'A' && c <= 'C')) return false; break;
        case '*': if (!letter && c != ' ' && c != '-') return false; break;
      }
    }
    return true;
  };
  return fits("AXXXM9") || fits("99999*") || fits("9XXXX9");
}

std::string checked_item(const std::string& v, const std::string& where) {
  std::string s = upper(v);
  if (s.size() != 7) fail(where + ": item number needs 7 characters: " + v);
  std::string six = s.substr(0, 6);
  // A blank and a '-' in the sixth place mean the same and both count 0 in the check. "10000-4"
  // and "10000 4" are therefore both accepted and stored as "10000" with a blank.
  if (six[5] == ' ') six[5] = '-';
  if (!item_form(six)) fail(where + ": not an item number: " + v);
  if (item_check(six) != s[6]) fail(where + ": wrong item check character " + v);
  if (six[5] == '-') six[5] = ' ';
  return six;
}

std::string checked_lc(const std::string& v, const std::string& where) {
  std::string digits;
  for (char c : v) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '-' && c != ' ') fail(where + ": bad LC card number " + v);
  }
  // Two leading digits and one to six more are needed to fill the stored form.
  if (digits.size() < 3 || digits.size() > 8) fail(where + ": bad LC card number " + v);
  // Pads the serial part with zeros to six digits: "68-123" has the digits 68123 and becomes
  // "68000123".
  return digits.substr(0, 2) + std::string(6 - (digits.size() - 2), '0') + digits.substr(2);
}

uint8_t class_bits_of(const std::string& v, const std::string& where) {
  static const std::pair<const char*, uint8_t> kNames[] = {
      {"fiction", CAT_CLASS_FICTION},     {"easy", CAT_CLASS_EASY},
      {"biography", CAT_CLASS_BIOGRAPHY}, {"autobiography", CAT_CLASS_AUTOBIO},
      {"collective", CAT_CLASS_COLL_BIO}, {"reference", CAT_CLASS_REFERENCE},
      {"stories", CAT_CLASS_STORIES},     {"largeprint", CAT_CLASS_LARGE_PRINT}};
  uint8_t bits = 0;
  // Several classes can be given, separated by blanks; their bits are combined.
  for (const std::string& w : split(v, ' ')) {
    bool known = false;
    for (auto& [name, bit] : kNames)
      if (w == name) bits |= bit, known = true;
    if (!known) fail(where + ": unknown class " + w);
  }
  return bits;
}

// Last checks on a complete title, and the place where cdrom is set. The code table must have been
// parsed before, as the binding is looked up in it; build relies on cdrom for the order, the kit
// record and the indexes.
void finish_title(Title& t, const std::string& where) {
  if (t.title.empty()) fail(where + ": title missing");
  if (t.item.empty()) fail(where + ": item number missing");
  if (cat_find_in_set(CT_BOOK_BINDING, t.binding) < 0 && !cat_is_cdrom_type(t.binding)) fail(where + ": unknown binding");
  t.cdrom = cat_is_cdrom_type(t.binding) != 0;
}

std::vector<Title> read_source(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::vector<Title> titles;
  Title t;
  bool open = false;
  int line_no = 0, start_line = 0;
  std::string line;
  auto where = [&]() { return path + ":" + std::to_string(line_no); };
  // Finishes the title being read, if there is one, and clears t for the next. Several blank lines
  // in a row do no harm, since open is false after the first. Complaints about missing fields name
  // the title's first line.
  auto close = [&]() {
    if (!open) return;
    finish_title(t, path + ":" + std::to_string(start_line));
    titles.push_back(t);
    t = Title();
    open = false;
  };
  while (std::getline(in, line)) {
    ++line_no;
    std::string s = trim(line);
    if (s.empty()) {
      close();
      continue;
    }
    // A comment line inside a title does not end it, unlike a blank line.
    if (s[0] == '#') continue;
    // Splits at the first colon, so values may contain more of them. The key is not trimmed: no
    // blank may stand before the colon.
    size_t colon = s.find(':');
    if (colon == std::string::npos) fail(where() + ": expected 'field: value'");
    std::string key = s.substr(0, colon), v = trim(s.substr(colon + 1));
    if (!open) open = true, start_line = line_no;
    // Single fields keep the last value given, while authors, illustrators, subjects, keywords and
    // notes collect one entry per line in the order of the file. An unknown name stops the run, so
    // a misspelt field cannot go unnoticed.
    if (key == "title") t.title = v;
    else if (key == "author") t.authors.push_back(v);
    else if (key == "illustrator") t.illustrators.push_back(v);
    else if (key == "platform") t.platform = v;
    else if (key == "publisher") t.publisher = v;
    else if (key == "place") t.place = v;
    else if (key == "year") t.year = std::atoi(v.c_str());
    else if (key == "binding") t.binding = v.empty() ? '\0' : v[0];
    else if (key == "price") t.price = parse_price(v, where());
    else if (key == "interest") t.interest = (v + "  ").substr(0, 2);
    else if (key == "reading") t.reading = static_cast<int>(std::atof(v.c_str()) * 10 + 0.5);
    else if (key == "pages") t.pages = std::atoi(v.c_str());
    else if (key == "size") t.size = v;
    else if (key == "dewey") t.dewey = v;
    else if (key == "class") t.class_bits = class_bits_of(v, where());
    else if (key == "language") t.language = v.empty() ? ' ' : v[0];
    else if (key == "isbn") t.isbn = checked_isbn(v, where());
    else if (key == "item") t.item = checked_item(v, where());
    else if (key == "lc") t.lc = checked_lc(v, where());
    else if (key == "series") t.series = v;
    else if (key == "subject") t.subjects.push_back(v);
    else if (key == "keywords") t.keywords.push_back(v);
    else if (key == "note") t.notes.push_back(v);
    else if (key == "summary") t.summary = v;
    else if (key == "system") t.system = v;
    else if (key == "review") t.reviews = split(v, ' ');
    else fail(where() + ": unknown field " + key);
  }
  // The last title may end with the file instead of a blank line.
  close();
  return titles;
}

// ---------------------------------------------------------------------------
// A generated catalog of any size (benchmarks)
// ---------------------------------------------------------------------------

using catbuild::Lcg;

// Makes n titles from fixed word lists and a generator with a fixed seed. The numbers are derived
// from i and the rest is drawn. One draw more or less shifts all later ones and so changes the
// whole catalog.
std::vector<Title> synthetic(long n) {
  static const char* const kAdj[] = {"Silver", "Hidden", "Last", "Secret", "Golden", "Wild", "Forgotten",
                                     "Little", "Great", "Quiet", "Brave", "Frozen", "Crimson", "Lonely",
                                     "Northern", "Ancient", "Magic", "Stolen", "Distant", "Painted"};
  static const char* const kNoun[] = {"Fox", "River", "Garden", "Island", "Lighthouse", "Mountain", "Dragon",
                                      "Castle", "Prairie", "Harbor", "Forest", "Wagon", "Comet", "Meadow",
                                      "Bridge", "Lantern", "Canyon", "Orchard", "Valley", "Kingdom"};
  static const char* const kTopic[] = {"Volcanoes", "Sharks", "Planets", "Dinosaurs", "Weather", "Insects",
                                       "Birds", "Whales", "Trains", "Airplanes", "Pyramids", "Castles",
                                       "Rainforests", "Deserts", "Magnets", "Computers", "Oceans", "Rocks"};
  static const char* const kFirst[] = {"Eleanor", "Samuel", "Margaret", "Thomas", "Lucy", "Daniel", "Harriet",
                                       "Peter", "Clara", "Walter", "Ruth", "Oliver", "Nora", "Henry", "Alice",
                                       "Martin", "Grace", "Edwin", "Julia", "Arthur"};
  static const char* const kLast[] = {"Marsh", "Pike", "Holloway", "Whitcomb", "Ferris", "Lindqvist", "Abernathy",
                                      "Castell", "Dunmore", "Penrose", "Okafor", "Vance", "Rutledge", "Sorensen",
                                      "Hartwell", "Bramley", "Quist", "Delgado", "Moreau", "Tamura", "Fairbanks",
                                      "Gilchrist", "Ashby", "Calloway", "Winslow"};
  static const char* const kPub[] = {"Harrow House", "Bellweather Pr", "Tamarack Books", "Lantern Hill",
                                     "Quillon Press", "Stonebridge", "Copperleaf", "Windmere Books"};
  // Runs parallel to kTopic: the entry at an index is the Dewey number of the topic there, so both
  // lists must be changed together.
  static const char* const kDewey[] = {"551.2", "597.3", "523.4", "567.9", "551.55", "595.7", "598", "599.5",
                                       "625.1", "629.13", "932", "940.1", "574.5", "551.4", "538", "004",
                                       "551.46", "552"};
  static const char* const kSyllable[] = {"", "er", "in", "ow", "ley", "ton", "ard", "ick", "sen", "ott"};
  static const char* const kPlatform[] = {"MAC", "DOS", "WIN", "W95", "MW", "MDW", "DW S/E", "MW LAB"};
  static const char* const kInterest[] = {"PR", "EL", "IN", "YA", "AD"};
  // L and P stand in the list twice and are drawn twice as often as T and R.
  static const char kBind[] = {'L', 'T', 'P', 'R', 'L', 'P'};
  Lcg r{19960901};
  std::vector<Title> out;
  out.reserve(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    Title t;
    bool fiction = r.next() % 2 == 0;
    // Drawn for fiction too, because a title that is turned into a CD-ROM further down is named
    // after its topic.
    size_t topic = r.next() % (sizeof kTopic / sizeof kTopic[0]);
    if (fiction) {
      t.title = std::string("The ") + r.pick(kAdj) + " " + r.pick(kNoun);
      if (r.next() % 3 == 0) t.title += std::string(" of ") + r.pick(kAdj) + " " + r.pick(kNoun);
      t.dewey = "813.54";
      t.class_bits = CAT_CLASS_FICTION;
      t.subjects = {std::string(r.pick(kNoun)) + "s -- Fiction."};
    } else {
      t.title = std::string("All About ") + kTopic[topic];
      t.dewey = kDewey[topic];
      t.subjects = {std::string(kTopic[topic]) + "."};
    }
    t.title += " " + std::to_string(i / 1000 + 1);  // volumes keep titles apart
    // Surnames from three syllables give the key-word index thousands of names.
    std::string surname = std::string(r.pick(kLast)) + kSyllable[r.next() % 10] + kSyllable[r.next() % 10];
    t.authors = {surname + ", " + r.pick(kFirst)};
    t.publisher = r.pick(kPub);
    t.place = "New York";
    t.year = 1980 + static_cast<int>(r.next() % 17);
    t.binding = r.pick(kBind);
    t.price = 395 + static_cast<int32_t>(r.next() % 2000);
    t.interest = r.pick(kInterest);
    t.reading = 10 + static_cast<int>(r.next() % 80);
    t.pages = 24 + static_cast<int>(r.next() % 300);
    char prefix[8];
    // Eight prefixes, 10 to 17, take turns, and the serial number goes up after each round, so no
    // two titles share an ISBN. Title 17 gets prefix 11 and serial 2: "011000002", whose sum of 21
    // gives check character '1'.
    std::snprintf(prefix, sizeof prefix, "%02ld", 10 + i % 8);
    char d9[16];
    std::snprintf(d9, sizeof d9, "0%s%06ld", prefix, (i / 8) % 1000000);
    t.isbn = std::string(d9) + isbn_check(d9);
    char item[16];
    // The five digits run from 10000 to 99999, then the sixth place moves on from blank to A, B
    // and so forth: title 90000 is "10000A". This stays unique up to 2430000 titles, above the
    // limit set in main.
    std::snprintf(item, sizeof item, "%05ld%c", 10000 + i % 90000, " ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(i / 90000) % 27]);
    t.item = item;
    char lc[16];
    std::snprintf(lc, sizeof lc, "%02d%06ld", t.year % 100, i % 1000000);
    t.lc = lc;
    t.summary = "A title of the generated benchmark catalog.";
    if (i % 25 == 24) {  // every 25th a CD-ROM title
      t.binding = "CSKN"[r.next() % 4];
      t.platform = r.pick(kPlatform);
      // Overrides what was drawn for a book. Without authors the title is placed by its platform;
      // the Dewey number and subjects stay as they were.
      t.authors.clear();
      t.class_bits = 0;
      t.pages = 0;
      t.title = std::string(kTopic[topic]) + " Explorer " + std::to_string(i / 1000 + 1);
    }
    out.push_back(std::move(t));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------

// The title's key in title order: upper case, a leading article skipped,
// letters and digits only (what locating by title compares).
std::string title_sort_key(const std::string& title) {
  static const char* const kArticles[] = {"A ", "AN ", "THE ", "UN ", "UNA ", "UNOS ", "UNAS ",
                                          "EL ", "LA ", "LO ", "LOS ", "LAS "};
  std::string u = upper(title);
  // The rfind call with position 0 tests whether the title starts with the article. At most one is
  // dropped.
  for (const char* a : kArticles)
    if (u.rfind(a, 0) == 0) {
      u = u.substr(std::strlen(a));
      break;
    }
  std::string key;
  // Blanks and punctuation do not count in the order: "The Last Fox of Golden River" gives
  // "LASTFOXOFGOLDENRIVER".
  for (char c : u)
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key += c;
  return key;
}

// Cuts or pads with blanks to exactly w characters, the form of all text in the records and index
// keys.
std::string fixed(const std::string& s, size_t w) {
  std::string f = s.substr(0, std::min(s.size(), w));
  f.resize(w, ' ');
  return f;
}

std::string author_field(const Title& t) {
  // For a CD-ROM the platform takes the author's place, in the record as well as in the author
  // order.
  return fixed(t.cdrom ? t.platform : (t.authors.empty() ? "" : t.authors[0]), 20);
}

// Places (1-based) of every title when the catalog is ordered by field,
// titles of equal fields in title order.
template <class F>
void assign_places(std::vector<Title>& titles, F field, int32_t Title::*place) {
  // Sorts indices and leaves the titles where they are. They must already be in title order,
  // because the stable sort keeps that order among equal fields.
  std::vector<size_t> order(titles.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The keys are made once up front, not anew in every comparison.
  std::vector<std::string> keys(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) keys[i] = upper(field(titles[i]));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  // Turns the order around: order[r] is the title at rank r, and that title gets r + 1. Keys B, A,
  // A give the order 1, 2, 0 and so the places 3, 1, 2. Equal fields still get different places.
  for (size_t r = 0; r < order.size(); ++r) titles[order[r]].*place = static_cast<int32_t>(r + 1);
}

// ---------------------------------------------------------------------------
// Kit records
// ---------------------------------------------------------------------------

std::string first_last(const std::string& name) {  // "Marsh, Eleanor" -> "Eleanor Marsh"
  size_t comma = name.find(',');
  if (comma == std::string::npos) return name;
  return trim(name.substr(comma + 1)) + " " + name.substr(0, comma);
}

std::string end_point(std::string s) {
  // Text that already ends in a point, question or exclamation mark is left alone, and empty text
  // stays empty.
  if (!s.empty() && s.back() != '.' && s.back() != '?' && s.back() != '!') s += '.';
  return s;
}

// Builds a record of varying length: 34 characters of fixed codes (6 + 10 + 10 + 8), then tagged
// fields. Each field is a three-digit tag, its text and a closing 0x1e; 0x1d closes the record.
// Missing codes are blanks, so the fields start at the same position in every record.
std::string kit_record(const Title& t) {
  std::string r;
  r += fixed(t.item, 6);
  r += fixed(t.isbn, 10);
  r += fixed(t.dewey, 10);
  r += fixed(t.lc, 8);
  auto field = [&](const char* tag, const std::string& text) {
    r += tag;
    r += text;
    r += '\x1e';
  };
  std::string year = t.year > 0 ? std::to_string(t.year) : "";
  if (t.cdrom) {
    field("245", end_point(t.title + " [computer file]"));
    field("260", t.place + " : " + t.publisher + (year.empty() ? "" : ", c" + year) + ".");
    field("300", "1 computer optical disc : sd., col. ; 4 3/4 in.");
  } else {
    if (!t.authors.empty()) field("100", end_point(t.authors[0]));
    // The names behind the title, as in " / Eleanor Marsh and Samuel Pike ; illustrated by Clara
    // Vance". Without authors the illustrator follows the slash directly. Only the first
    // illustrator is named here; all of them get a 700 field below.
    std::string resp;
    if (!t.authors.empty()) resp = " / " + first_last(t.authors[0]);
    for (size_t i = 1; i < t.authors.size(); ++i) resp += " and " + first_last(t.authors[i]);
    if (!t.illustrators.empty()) resp += (resp.empty() ? " / " : " ; ") + std::string("illustrated by ") + first_last(t.illustrators[0]);
    field("245", end_point(t.title + resp));
    field("260", t.place + " : " + t.publisher + (year.empty() ? "" : ", c" + year) + ".");
    // A book without a page count is described as one volume.
    std::string desc = t.pages > 0 ? std::to_string(t.pages) + " p." : "1 v.";
    if (!t.illustrators.empty() || (t.class_bits & CAT_CLASS_EASY)) desc += " : col. ill.";
    if (!t.size.empty()) desc += " ; " + t.size;
    field("300", end_point(desc));
  }
  // Fields stand in ascending tag order, as in the vendor's kit file.
  if (!t.series.empty()) field("490", t.series);
  for (const std::string& n : t.notes) field("500", end_point(n));
  if (!t.reviews.empty()) {
    std::string groups;
    // Each review code fills seven characters, so the groups can be told apart without a
    // separator.
    for (const std::string& g : t.reviews) groups += fixed(g, 7);
    field("510", groups);
  }
  if (!t.summary.empty()) field("520", end_point(t.summary));
  if (!t.system.empty()) field("538", "System requirements: " + t.system);
  if (t.language == 'S') field("546", "Text in Spanish.");
  for (size_t i = 0; i < t.subjects.size(); ++i) {
    // In a biography the first subject is the person and gets tag 600, the others 650. Limiting
    // this to the first one also keeps the tags ascending.
    bool person = (t.class_bits & CAT_CLASS_BIOGRAPHY) && i == 0;
    field(person ? "600" : "650", end_point(t.subjects[i]));
  }
  // Starts at 1 because the first author already stands in field 100.
  for (size_t i = 1; i < t.authors.size(); ++i) field("700", end_point(t.authors[i]));
  for (const std::string& il : t.illustrators) field("700", il + ", ill.");
  if (t.cdrom) field("710", t.publisher + " (Firm)");
  if (!t.series.empty()) field("830", end_point(t.series));
  r += '\x1d';
  return r;
}

// ---------------------------------------------------------------------------
// Page indexes
// ---------------------------------------------------------------------------

struct IxEntry {
  std::string key;  // exactly the key length
  int32_t value;
};

void put32(std::string& b, size_t at, int32_t v) {
  // Writes the lowest byte first on any host. Shifting the unsigned value makes -1 four bytes of
  // 0xFF.
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// Writes a multi-level tree of fixed pages: leaves hold the sorted entries,
// every inner slot the first key of its child; the root at offset 0, then
// each level from the top, left to right.
void write_index(const std::filesystem::path& path, CatIndexShape shape, const std::vector<IxEntry>& entries) {
  // Each slot takes K + 4 bytes and six more bytes follow the last slot, so the page size must be
  // at least S * (K + 4) + 6.
  const size_t page = static_cast<size_t>(shape.page), K = static_cast<size_t>(shape.key),
               S = static_cast<size_t>(shape.slots);
  // While the tree is built, nodes refer to each other by index in the nodes vector. File offsets
  // are known only once all levels exist and are filled in afterwards.
  struct Node {
    std::vector<std::pair<std::string, int32_t>> slots;  // key, value or child node index
    int level = 0;
    long parent = -1;
    int slot_in_parent = 0;
    int32_t offset = 0;
  };
  std::vector<Node> nodes;
  std::vector<long> level_nodes;
  // The condition on i == 0 makes one empty leaf when there are no entries, so that even an empty
  // index has a root page.
  for (size_t i = 0; i < entries.size() || i == 0; i += S) {
    Node leaf;
    for (size_t j = i; j < std::min(entries.size(), i + S); ++j) leaf.slots.push_back({entries[j].key, entries[j].value});
    nodes.push_back(std::move(leaf));
    level_nodes.push_back(static_cast<long>(nodes.size() - 1));
  }
  std::vector<std::vector<long>> levels{level_nodes};
  // Groups each level under a new one until a single node is left. With 10 slots, 250 entries make
  // 25 leaves, 3 inner nodes and the root, 29 pages in all.
  while (levels.back().size() > 1) {
    std::vector<long> above;
    // A reference into levels, so the new level may be added only after the loop has finished with
    // it.
    const std::vector<long>& below = levels.back();
    for (size_t i = 0; i < below.size(); i += S) {
      Node inner;
      inner.level = static_cast<int>(levels.size());
      // The index this node will have once it is pushed. The push waits until the children are
      // done, since it may move the nodes that child refers to.
      long me = static_cast<long>(nodes.size());
      for (size_t j = i; j < std::min(below.size(), i + S); ++j) {
        Node& child = nodes[static_cast<size_t>(below[j])];
        child.parent = me;
        child.slot_in_parent = static_cast<int>(j - i);
        inner.slots.push_back({child.slots.empty() ? std::string(K, '\0') : child.slots[0].first,
                               static_cast<int32_t>(below[j])});
      }
      nodes.push_back(std::move(inner));
      above.push_back(me);
    }
    levels.push_back(above);
  }
  int32_t offset = 0;
  // Walks the levels backwards, from the one built last, which gives the root offset 0.
  for (auto lv = levels.rbegin(); lv != levels.rend(); ++lv)
    for (long n : *lv) {
      nodes[static_cast<size_t>(n)].offset = offset;
      offset += static_cast<int32_t>(page);
    }
  std::string file(static_cast<size_t>(offset), '\0');
  for (const Node& n : nodes) {
    const size_t base = static_cast<size_t>(n.offset);
    for (size_t s = 0; s < S; ++s) {
      size_t at = base + s * (K + 4);
      if (s < n.slots.size()) {
        file.replace(at, K, n.slots[s].first);
        // A leaf slot holds the caller's value. In an inner node the child's index is replaced by
        // the offset of its page.
        int32_t v = n.level == 0 ? n.slots[s].second : nodes[static_cast<size_t>(n.slots[s].second)].offset;
        put32(file, at + K, v);
      } else {
        // Unused slots keep a key of zero bytes, and the value -1 marks them as empty.
        put32(file, at + K, -1);
      }
    }
    // The end of the page tells the way up: the parent's offset, or -1 in the root, then the slot
    // in the parent and the level, one byte each. Leaves are level 0.
    put32(file, base + S * (K + 4), n.parent < 0 ? -1 : nodes[static_cast<size_t>(n.parent)].offset);
    file[base + S * (K + 4) + 4] = static_cast<char>(n.slot_in_parent);
    file[base + S * (K + 4) + 5] = static_cast<char>(n.level);
  }
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

std::vector<IxEntry> sorted(std::vector<IxEntry> v) {
  // Stable, so titles with the same key, such as a shared Dewey number, stay in catalog order.
  std::stable_sort(v.begin(), v.end(), [](const IxEntry& a, const IxEntry& b) { return a.key < b.key; });
  return v;
}

// ---------------------------------------------------------------------------
// Key words
// ---------------------------------------------------------------------------

struct Posting {
  // One word found in one title. The key is padded with blanks and has no terminator, which lets
  // memcmp order the postings. The kind is a bit that tells which field the word came from.
  char key[15];
  int32_t offset;
  uint8_t kind;
};

// Squeezed words of a text, each cut to 15 characters.
std::vector<std::string> words_of(const std::string& text, bool drop_stopwords) {
  // The normalizing call works in place on a C string, so the text is copied and terminated first.
  // Its words come back separated by commas.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  cat_normalize_keys(buf.data(), ", .-+", drop_stopwords);
  std::vector<std::string> out;
  for (std::string w : split(buf.data(), ',')) {
    // Stars are removed before the cut, so they take none of the 15 characters, and a word that is
    // nothing but stars is dropped.
    w.erase(std::remove(w.begin(), w.end(), '*'), w.end());
    if (!w.empty()) out.push_back(w.substr(0, 15));
  }
  return out;
}

void add_posting(std::vector<Posting>& p, const std::string& word, int32_t offset, uint8_t kind) {
  Posting x;
  std::memset(x.key, ' ', sizeof x.key);
  std::memcpy(x.key, word.data(), std::min(word.size(), sizeof x.key));
  x.offset = offset;
  x.kind = kind;
  p.push_back(x);
}

void title_postings(std::vector<Posting>& p, const Title& t, int32_t offset) {
  // Names are indexed as one key for the whole name, cut to 15 characters, and keep their stop
  // words. The other fields below are indexed word by word without them.
  auto name_key = [&](const std::string& name, uint8_t kind) {
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    cat_normalize_keys(buf.data(), ", .-+", 0);
    std::string k(buf.data());
    k.erase(std::remove(k.begin(), k.end(), '*'), k.end());
    if (!k.empty()) add_posting(p, k.substr(0, 15), offset, kind);
  };
  if (!t.cdrom)
    for (const std::string& a : t.authors) name_key(a, CAT_KIND_AUTHOR);
  for (const std::string& il : t.illustrators) name_key(il, CAT_KIND_ILLUSTRATOR);
  for (const std::string& w : words_of(t.title, true)) add_posting(p, w, offset, CAT_KIND_TITLE);
  for (const std::string& w : words_of(t.publisher, true)) add_posting(p, w, offset, CAT_KIND_PUBLISHER);
  for (const std::string& s : t.subjects)
    for (const std::string& w : words_of(s, true)) add_posting(p, w, offset, CAT_KIND_SUBJECT);
  // Leaves out what follows a semicolon: "Prairie Tales ; 3" is indexed under its words only.
  // Without a semicolon find returns npos and the whole text is used.
  std::string series = t.series.substr(0, t.series.find(';'));
  for (const std::string& w : words_of(series, true)) add_posting(p, w, offset, CAT_KIND_SERIES);
  for (const std::string& k : t.keywords)
    for (const std::string& w : words_of(k, true)) add_posting(p, w, offset, CAT_KIND_KEYWORD);
}

// ---------------------------------------------------------------------------
// Writing the catalog
// ---------------------------------------------------------------------------

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so it covers a file that could not be opened as well.
  if (!out) fail("cannot write " + path.string());
}

template <class T>
void append(std::string& b, const T& rec, size_t len = sizeof(T)) {
  // Appends the record's bytes as they lie in memory. A smaller len leaves off the tail, which is
  // how the old title layout is written.
  b.append(reinterpret_cast<const char*>(&rec), len);
}

void copy_text(char* dst, const std::string& s, size_t w) {
  std::string f = fixed(s, w);
  std::memcpy(dst, f.data(), w);
}

// Sorts the titles, ranks them, builds all files in memory in one pass and then writes them. The
// position after the first sort fixes each title's number and offset, so nothing may reorder the
// titles later on.
void build(std::vector<Title> titles, const std::filesystem::path& dir, bool old_layout, const std::string& date) {
  std::filesystem::create_directories(dir);
  for (Title& t : titles) t.sort_title = title_sort_key(t.title);
  std::stable_sort(titles.begin(), titles.end(), [](const Title& a, const Title& b) {
    if (a.sort_title != b.sort_title) return a.sort_title < b.sort_title;
    // The item number decides between equal titles, so the result does not depend on their order
    // in the source.
    return a.item < b.item;
  });
  assign_places(titles, [](const Title& t) { return author_field(t); }, &Title::author_place);
  assign_places(titles, [](const Title& t) { return fixed(t.dewey, 10); }, &Title::dewey_place);
  assign_places(titles, [](const Title& t) { return fixed(t.publisher, 15); }, &Title::pub_place);

  std::string kit, misc_file, title_file, cdrom_file, ptr_file;
  std::vector<IxEntry> dewey_ix, bookno_ix, isbn_ix, lc_ix;
  std::vector<Posting> postings;
  const size_t title_len = old_layout ? CAT_TITLE_LEN_OLD : CAT_TITLE_LEN;
  for (size_t i = 0; i < titles.size(); ++i) {
    Title& t = titles[i];
    // The key by which all indexes and postings refer to a title: the position of its record in
    // BOOKMISC.DAT. The title number is this divided by CAT_MISC_LEN, plus 1.
    const int32_t offset = static_cast<int32_t>(i) * CAT_MISC_LEN;
    // Taken before the record is added, so it points at the record's first byte.
    t.kit_offset = static_cast<int32_t>(kit.size());
    kit += kit_record(t);

    MiscRecord m;
    // Bytes that are not set below come out as blanks and not as leftovers from memory, which
    // keeps the output the same from run to run.
    std::memset(&m, ' ', sizeof m);
    copy_text(m.item, t.item, 6);
    // Two digits, 1996 as 96; -1 stands for an unknown year.
    m.year = static_cast<int8_t>(t.year > 0 ? t.year % 100 : -1);
    // The record has room for the first letter of eight reviews. The kit record keeps all of them
    // in full.
    for (size_t r = 0; r < t.reviews.size() && r < 8; ++r) m.reviews[r] = t.reviews[r][0];
    m.type = t.binding;
    // Three bytes, lowest first: 1295 cents is 0x050F and is stored as 0F 05 00.
    m.price[0] = static_cast<uint8_t>(t.price & 0xFF);
    m.price[1] = static_cast<uint8_t>((t.price >> 8) & 0xFF);
    m.price[2] = static_cast<uint8_t>((t.price >> 16) & 0xFF);
    copy_text(m.interest, t.interest, 2);
    m.reading = static_cast<int8_t>(t.reading);
    m.class_bits = t.class_bits;
    m.language = t.language;
    append(misc_file, m);

    TitleRecord tr;
    std::memset(&tr, ' ', sizeof tr);
    tr.misc = m;
    tr.kit_offset = t.kit_offset;
    copy_text(tr.author, author_field(t), 20);
    copy_text(tr.title, t.title, 50);
    copy_text(tr.publisher, t.publisher, 15);
    copy_text(tr.isbn, t.isbn, 10);
    tr.author_place = t.author_place;
    tr.dewey_place = t.dewey_place;
    tr.pub_place = t.pub_place;
    tr.pages = static_cast<uint16_t>(t.pages);
    copy_text(tr.dewey, t.dewey, 10);
    append(title_file, tr, title_len);

    if (t.cdrom) append(cdrom_file, offset);
    // Titles without a Dewey number, ISBN or LC number are left out of that index. The item number
    // is required, so BOOKNO.IDX has every title.
    if (!t.dewey.empty()) dewey_ix.push_back({fixed(t.dewey, 10), offset});
    bookno_ix.push_back({fixed(t.item, 6), offset});
    if (!t.isbn.empty()) isbn_ix.push_back({fixed(t.isbn, 10), offset});
    if (!t.lc.empty()) lc_ix.push_back({fixed(t.lc, 8), offset});
    title_postings(postings, t, offset);
  }

  // One posting per key and title, the kinds of its words together.
  std::sort(postings.begin(), postings.end(), [](const Posting& a, const Posting& b) {
    int c = std::memcmp(a.key, b.key, sizeof a.key);
    return c != 0 ? c < 0 : a.offset < b.offset;
  });
  std::vector<IxEntry> keyword_ix;
  // Takes each run of equal key and offset together. A word that occurs in the title and in a
  // subject of the same book gives one posting with both kind bits set.
  for (size_t i = 0; i < postings.size();) {
    size_t j = i;
    uint8_t kind = 0;
    while (j < postings.size() && std::memcmp(postings[j].key, postings[i].key, 15) == 0 &&
           postings[j].offset == postings[i].offset)
      kind |= postings[j++].kind;
    // The first posting of a new word adds an index entry with the current end of the posting
    // file, which is where the posting is about to go. This must happen before the append. The
    // word's other postings follow directly.
    if (keyword_ix.empty() || keyword_ix.back().key.compare(0, 15, postings[i].key, 15) != 0)
      keyword_ix.push_back({std::string(postings[i].key, 15), static_cast<int32_t>(ptr_file.size())});
    KeywordPosting kp;
    std::memcpy(kp.offset, &postings[i].offset, 4);
    kp.kind = kind;
    append(ptr_file, kp);
    i = j;
  }

  write_file(dir / "BOOKKIT.DAT", kit);
  write_file(dir / "BOOKMISC.DAT", misc_file);
  write_file(dir / "BOOKTITL.DAT", title_file);
  write_file(dir / "CDROMPTR.DAT", cdrom_file);
  write_file(dir / "KEYWORD.PTR", ptr_file);
  // These entries were made from sorted postings and are in order already; the four lists below
  // were filled in title order and need sorting.
  write_index(dir / "KEYWORD.IDX", CAT_IX_KEYWORD, keyword_ix);
  write_index(dir / "DEWEY.IDX", CAT_IX_DEWEY, sorted(dewey_ix));
  write_index(dir / "BOOKNO.IDX", CAT_IX_BOOKNO, sorted(bookno_ix));
  write_index(dir / "ISBN.IDX", CAT_IX_ISBN, sorted(isbn_ix));
  write_index(dir / "LC.IDX", CAT_IX_LC, sorted(lc_ix));
  write_file(dir / "QOBTABLE.DAT", table_text());
  write_file(dir / "QOBSTOP.DAT", kStopText);
  write_file(dir / "QOBORDER.DAT", order_text());
  write_file(dir / "QOBVER.DAT", fixed(date, 18) + "\r\n");
  std::vector<SetTitle> set_titles;
  // Built from the sorted titles, so the set files see them in catalog order.
  for (const Title& t : titles) set_titles.push_back({t.item, t.series, t.subjects, t.price, t.cdrom});
  write_set_files(dir, set_titles);
  std::printf("%zu titles (%zu CD-ROM), %zu key words, %zu postings written to %s\n", titles.size(),
              cdrom_file.size() / 4, keyword_ix.size(), ptr_file.size() / 5, dir.string().c_str());
}

void usage() {
  std::fprintf(stderr,
               "usage: qob-catbuild [--source FILE] [--av-source FILE] [--old-layout] [--synthetic N] [--date MM/DD/YY] "
               "[--revised] OUTDIR\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string source = QOB_SAMPLE_TITLES, av_source = QOB_SAMPLE_AV_TITLES, date = "09/01/96", out;
  bool old_layout = false, revised = false;
  long synthetic_count = 0;
  // An option whose value is missing fails its test and falls through to usage, as does a second
  // directory.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--source" && i + 1 < argc) source = argv[++i];
    else if (a == "--av-source" && i + 1 < argc) av_source = argv[++i];
    else if (a == "--old-layout") old_layout = true;
    else if (a == "--synthetic" && i + 1 < argc) synthetic_count = std::atol(argv[++i]);
    else if (a == "--date" && i + 1 < argc) date = argv[++i];
    else if (a == "--revised") revised = true;
    else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
    else usage();
  }
  // A count of 0 means that a source file is read.
  if (out.empty() || synthetic_count < 0 || synthetic_count > 2000000) usage();
  // Checks the length and the slashes only, not whether the digits form a date.
  if (date.size() != 8 || date[2] != '/' || date[5] != '/') fail("date must be MM/DD/YY");
  std::string table = table_text();
  // Both texts must be parsed before titles are read or made: finish_title looks up bindings in
  // the table, and the key words are filtered with the stop words.
  cat_parse_table_text(table.data(), table.size());
  cat_parse_stop_text(kStopText, sizeof kStopText - 1);
  // --revised: the newer sample catalog (titles dropped, changed, added).
  const std::string read_from = revised ? catbuild_write_revised(source) : source;
  std::vector<Title> titles = synthetic_count > 0 ? synthetic(synthetic_count) : read_source(read_from);
  // The revised source is a file of its own and is removed once read. The comparison keeps the
  // user's source from being deleted.
  if (read_from != source) std::filesystem::remove(read_from);
  // Titles from a file were finished as they were read; generated ones still need it, since cdrom
  // is set there.
  if (synthetic_count > 0)
    for (Title& t : titles) finish_title(t, "generated title");
  build(std::move(titles), out, old_layout, date);
  const std::string av_from = revised ? catbuild_write_revised(av_source, true) : av_source;
  // Runs after build, which creates the output directory.
  catbuild_av(out, av_from, synthetic_count);
  if (av_from != av_source) std::filesystem::remove(av_from);
  return 0;
}
