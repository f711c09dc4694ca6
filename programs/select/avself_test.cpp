// QOASELF as a program, headless, on a sample installation: the catalogs
// and series of the sample AVSET.IDX, a series saved as one combined item
// or as its items, the description cards, and a hand-made set index for
// the language note and titles that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/screen/screen.h"
#include "programs/select/avcat.h"
#include "programs/select/avcat_testing.h"
#include "programs/select/avself.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "tools/sample_install_testing.h"

namespace fs = std::filesystem;
using avcat_testing::Title;

namespace {

std::vector<std::string> dumps(const std::string& s) {
  std::vector<std::string> out;
  for (size_t at = s.find("=== "); at != std::string::npos;) {
    size_t next = s.find("\n=== ", at + 1);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return out;
}

std::string text(const std::string& b, size_t at, size_t n) { return b.substr(at, n); }

class AvSeries : public SampleInstallTest {
 protected:
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (HasFatalFailure()) return;
    titles_ = avcat_testing::read_titles((qob_ / "FIXED" / "AVAN.DAT").string());
    ASSERT_FALSE(titles_.empty());
  }
  const Title& title(const std::string& name) {
    const Title* t = avcat_testing::find(titles_, name);
    EXPECT_NE(t, nullptr) << name;
    static Title none;
    return t ? *t : none;
  }
  fs::path saved_list() {
    fs::path list;
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS"))
      if (e.path().extension() == ".LST" && e.path().filename() != "0000.LST") list = e.path();
    return list;
  }
  void clear_lists() {
    for (const auto& e : fs::directory_iterator(qob_ / "LISTS")) fs::remove(e.path());
    fs::remove(qob_ / "FILES" / "QOBHEAD.DAT");
    fs::remove(root_ / "screen.txt");
  }
  static std::vector<AvListEntry> entries_of(const std::string& l) {
    std::vector<AvListEntry> out(l.size() > 4096 ? (l.size() - 4096) / 32 : 0);
    if (!out.empty()) std::memcpy(out.data(), l.data() + 4096, out.size() * 32);
    return out;
  }
  // The items of a series as the parts' items, in the order the series
  // index lists them (the order the names are given in).
  std::vector<AvListEntry> parts(const std::string& set, const std::vector<std::string>& names) {
    std::vector<AvListEntry> out;
    for (const std::string& n : names) out.push_back(avcat_testing::entry(title(set + ": " + n), 0));
    return out;
  }
  const Title& by_offset(int32_t offset) {
    for (const Title& t : titles_)
      if (t.offset == offset) return t;
    ADD_FAILURE() << "no title at " << offset;
    static Title none;
    return none;
  }
  void spit_avset(const std::string& bytes) {
    std::ofstream out(qob_ / "FIXED" / "AVSET.IDX", std::ios::binary);
    out << bytes;
  }
  std::vector<Title> titles_;
};

void expect_entries(const std::vector<AvListEntry>& got, const std::vector<AvListEntry>& want, int16_t qty) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].item_key, want[i].item_key);
    EXPECT_EQ(avcat_testing::item_of(got[i]), avcat_testing::item_of(want[i]));
    EXPECT_EQ(got[i].quantity, qty);
    EXPECT_EQ(got[i].slot, want[i].slot);
    EXPECT_EQ(got[i].mark, 0);
    EXPECT_EQ(got[i].reserved, -1);
    EXPECT_EQ(got[i].title_offset, want[i].title_offset);
    EXPECT_EQ(got[i].price, want[i].price);
  }
}

// A series saved as one combined item at the series price, or as its
// items, in the order the series index lists them; an audio series counts its
// items as audio items. ESC in the series dialog goes back to the list and
// is not "individual items"; a series sold only separately has no dialog.
TEST_F(AvSeries, SeriesSavedAsOneItemOrAsItsItems) {
  const Title& weather = title("Weather Wonders");
  std::vector<std::string> weather_parts = {"Clouds and Rain", "Wind and Storms", "Snow and Ice", "The Water Cycle",
                                            "Forecasting the Weather"};
  struct Case {
    const char* what;
    const char* keys;  // from the program's start to the list name
    const char* name;
    std::vector<AvListEntry> entries;
    int16_t qty;
    const char* header;  // titles, quantity and price (375-395)
    const char* audio;   // audio items and quantity (455-465)
    const char* shown;   // on some screen
    const char* not_shown;
  } cases[] = {
      {"one combined item", "{ENTER}{END}{ENTER}{F10}{DUMP}\"2\"{ENTER}", "WEATHER SET",
       {avcat_testing::entry(weather, 0)}, 2, "    1     2    299.50", "    -     -",
       "(one combined item, 5 pieces, price 149.75)", nullptr},
      {"individual items after ESC in the dialog", "{ENTER}{END}{ENTER}{F10}{ESC}{DUMP}{F10}{DOWN}{ENTER}",
       "WEATHER PARTS", parts("Weather Wonders", weather_parts), 1, "    5     5    174.75", "    -     -",
       "series price 149.75", "Save as series"},
      {"audio items", "{DOWN}{DOWN}{ENTER}{END}{ENTER}{DUMP}{F10}{DOWN}{ENTER}", "TALES",
       parts("Tales Told Aloud", {"The Clever Tailor", "Anansi and the Moss Rock", "The Three Wishes",
                                  "Why the Sea Is Salt", "The Fox and the Crane"}),
       1, "    5     5     49.75", "    5     5", "series price 44.75", nullptr},
      {"sold separately", "{ENTER}{ENTER}{DUMP}{F10}{DUMP}", "EARTH",
       parts("Earth Science Explorers", {"Rocks and Minerals", "Earthquakes", "Glaciers", "Caves and Caverns"}), 1,
       "    4     4    159.80", "    -     -", "items sold separately", "Save as series"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_lists();
    int rc = run("QOASELF 3 3", std::string(c.keys) + "\"" + c.name + "\"{F10}{DUMP}{ESC}");
    EXPECT_EQ(rc, 99);
    std::string s = screens();
    EXPECT_NE(s.find("QOASELF -- SELECT AUDIOVISUAL BY SERIES/SUBJECT"), std::string::npos);
    EXPECT_NE(s.find(c.shown), std::string::npos) << s;
    if (c.not_shown) {
      EXPECT_EQ(s.find(c.not_shown), std::string::npos) << s;
    }
    EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 \n"), std::string::npos) << s;
    // Back on the series of the catalog after the save.
    std::string back = s.substr(s.rfind("=== QOASELF cursor=off dump"));
    EXPECT_NE(back.find("F9 exits to previous heading."), std::string::npos) << back;

    fs::path list = saved_list();
    ASSERT_FALSE(list.empty()) << s;
    std::string l = slurp(list);
    ASSERT_EQ(l.size(), 4096u + 32u * c.entries.size());
    expect_entries(entries_of(l), c.entries, c.qty);
    EXPECT_EQ(text(l, 46, std::strlen(c.name)), c.name);
    EXPECT_EQ(text(l, 42, 4), list.stem().string());
    EXPECT_EQ(text(l, 375, 21), c.header);
    EXPECT_EQ(text(l, 455, 11), c.audio);
    EXPECT_EQ(l[466], '4');
    const Title& first = by_offset(c.entries[0].title_offset);
    EXPECT_EQ(text(l, 301, first.title.size()), first.title);
    EXPECT_EQ(text(l, 286, 15), (first.author + std::string(15, ' ')).substr(0, 15));
    std::string head = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
    ASSERT_EQ(head.size(), 2 * 4096u);
    EXPECT_EQ(head.substr(4096 + 375, 21), c.header);
    for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
  }
}

// The tree: a series without items stays with a notice; F9 climbs back to
// the catalogs, on the catalog it came from; F1 there shows nothing, on a
// series the cards, PgDn the next series' card, ESC ends the cards.
TEST_F(AvSeries, TreeNoticesCardsAndClimbing) {
  run("QOASELF 3 3",
      "{DOWN}{ENTER}{END}{ENTER}{DUMP}{ENTER}"  // Explorers of the Deep Past: no items
      "{F9}{F1}{DUMP}"                          // the catalogs: F1 does nothing
      "{ENTER}{HOME}{F1}{DUMP}{PGDN}{DUMP}{ESC}{DUMP}"
      "{ESC}");
  std::vector<std::string> d = dumps(screens());
  ASSERT_GE(d.size(), 6u);
  EXPECT_NE(d[0].find("no entries under this heading"), std::string::npos) << d[0];
  EXPECT_NE(d[0].find("Explorers of the Deep Past"), std::string::npos) << d[0];
  EXPECT_NE(d[1].find("Health and Guidance Series"), std::string::npos) << d[1];
  EXPECT_EQ(d[1].find("AUTHOR"), std::string::npos) << d[1];
  EXPECT_EQ(d[1].find("F9 exits to previous heading."), std::string::npos) << d[1];
  EXPECT_NE(d[2].find("TITLE  American Journeys"), std::string::npos) << d[2];
  EXPECT_NE(d[2].find("PgDn next card."), std::string::npos) << d[2];
  EXPECT_NE(d[3].find("TITLE  Ancient Worlds"), std::string::npos) << d[3];
  EXPECT_EQ(d[4].find("AUTHOR"), std::string::npos) << d[4];
  EXPECT_NE(d[4].find("Explorers of the Deep Past"), std::string::npos) << d[4];
  EXPECT_NE(d[4].find("(F1)"), std::string::npos) << d[4];
  std::string s = screens();
  size_t chain = s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 \n");
  ASSERT_NE(chain, std::string::npos) << s;
  EXPECT_NE(s.find("Loading main program .....", chain), std::string::npos);
}

void put32(std::string& b, int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void put16(std::string& b, int16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
std::string set_record(int32_t first_child, int32_t offset, int16_t code) {
  std::string b;
  put32(b, first_child);
  put32(b, offset);
  put16(b, code);
  return b;
}

// The row of a dump that holds text, or "".
std::string row_with(const std::string& dump, const std::string& text) {
  size_t at = dump.find(text);
  if (at == std::string::npos) return "";
  size_t begin = dump.rfind('\n', at) + 1, end = dump.find('\n', at);
  return dump.substr(begin, end - begin);
}

// A hand-made set index: a series in another language than the table's
// first gets the language's name after its title; a series and an item
// whose title record cannot be read show no title of another one: the
// series row is blank, the item is left out of the list.
TEST_F(AvSeries, LanguageNoteAndUnreadableTitles) {
  const Title& cats = title("The Secret Life of Cats");  // slot 1 is in Spanish
  const Title& wild = title("Cats of the Wild");
  ASSERT_NE(cats.language[1], ' ');
  const int32_t past_end = static_cast<int32_t>(fs::file_size(qob_ / "FIXED" / "AVAN.DAT")) + 200;
  std::string b = set_record(0, -1, 0);                                 // 1: not used
  b += set_record(4, -1, 0);                                            // 2: the catalog (line 0)
  b += set_record(7, -1, 0);                                            // 3: end of the catalogs
  b += set_record(8, cats.offset, static_cast<int16_t>(cats.key + 1));  // 4: Spanish, items 8-9
  b += set_record(10, -1, 0);                                           // 5: no title, item 10
  b += set_record(11, cats.offset, cats.key);                           // 6: English, no items
  b += set_record(11, -1, 0);                                           // 7: end of the series
  b += set_record(0, cats.offset, static_cast<int16_t>(cats.key + 1));  // 8
  b += set_record(0, past_end, 0);                                      // 9: beyond the file
  b += set_record(0, wild.offset, wild.key);                            // 10
  spit_avset(b);
  run("QOASELF 3 3",
      "{ENTER}{DUMP}"                         // the three series
      "{ENTER}{F10}{DOWN}{ENTER}\"CATS\"{F10}"  // the Spanish series saved
      "{DOWN}{ENTER}{DUMP}{ESC}"              // the unreadable series: its list
      "{DOWN}{ENTER}{DUMP}{ENTER}{ESC}");      // the English one: no items
  std::vector<std::string> d = dumps(screens());
  ASSERT_GE(d.size(), 3u);
  std::string spanish = row_with(d[0], "(Spanish)");
  EXPECT_EQ(spanish.substr(0, 43), "║   The Secret Life of Cats  (Spanish)   ") << d[0];
  EXPECT_NE(spanish.find("(F1)"), std::string::npos);
  std::string english = row_with(d[0], "Cats   ");
  EXPECT_NE(english.find("(F1)"), std::string::npos) << d[0];
  // The unreadable series' row, between them, is blank.
  size_t next = d[0].find(spanish) + spanish.size() + 1;
  std::string blank = d[0].substr(next, d[0].find('\n', next) - next);
  EXPECT_EQ(blank.find_first_not_of("║ "), std::string::npos) << d[0];
  EXPECT_EQ(d[0].find(english), d[0].find('\n', next) + 1);

  fs::path list = saved_list();
  ASSERT_FALSE(list.empty()) << screens();
  std::vector<AvListEntry> e = entries_of(slurp(list));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].item_key, cats.key + 1);
  EXPECT_EQ(e[0].slot, 1);
  EXPECT_EQ(avcat_testing::item_of(e[0]), cats.item[1]);
  EXPECT_EQ(e[0].price, cats.price[1]);
  // The unreadable series' list: the readable item, no series title.
  EXPECT_NE(d[1].find(wild.item[0]), std::string::npos) << d[1];
  EXPECT_EQ(d[1].find("Secret Life"), std::string::npos) << d[1];
  EXPECT_NE(d[2].find("no entries under this heading"), std::string::npos) << d[2];
}

// A set index that is missing or shorter than one record ends the program
// in the system error dialog; a missing one is not created.
TEST_F(AvSeries, MissingOrShortSetIndex) {
  for (int size : {-1, 0, 9}) {
    SCOPED_TRACE(size);
    fs::path idx = qob_ / "FIXED" / "AVSET.IDX";
    fs::remove(idx);
    if (size >= 0) spit_avset(std::string(static_cast<size_t>(size), '\0'));
    fs::remove(root_ / "screen.txt");
    EXPECT_EQ(run("QOASELF 3 3", "{ENTER}"), 3);
    std::string s = screens();
    EXPECT_NE(s.find("Opening audiovisual set index"), std::string::npos) << s;
    EXPECT_NE(s.find("File not found"), std::string::npos) << s;
    EXPECT_EQ(fs::exists(idx), size >= 0);
  }
}

// A damaged set index whose first children lie far outside the file: the
// levels hold only what the file holds, and nothing outside it is read.
TEST_F(AvSeries, DamagedFirstChildrenNameNothingOutsideTheIndex) {
  const Title& cats = title("The Secret Life of Cats");
  const int32_t low = INT32_MIN, high = INT32_MAX;
  struct Case {
    const char* what;
    std::string index;
    const char* keys;
    const char* shown;
  } cases[] = {
      {"catalogs' end far below", set_record(0, -1, 0) + set_record(4, -1, 0) + set_record(low, -1, 0) +
                                      set_record(0, cats.offset, cats.key),
       "{ENTER}{DUMP}{ENTER}{ESC}", "no entries under this heading"},
      {"catalogs' end far above", set_record(0, -1, 0) + set_record(4, -1, 0) + set_record(high, -1, 0) +
                                      set_record(5, cats.offset, cats.key),
       "{ENTER}{DUMP}{ESC}", "Secret Life of Cats"},
      {"no catalogs", set_record(0, -1, 0) + set_record(low, -1, 0), "{ENTER}{DUMP}{ENTER}{ESC}",
       "no entries under this heading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit_avset(c.index);
    fs::remove(root_ / "screen.txt");
    run("QOASELF 3 3", c.keys);
    std::string s = screens();
    EXPECT_NE(dumps(s).at(0).find(c.shown), std::string::npos) << s;
    EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 \n"), std::string::npos) << s;
  }
}

// The heading of a series: the language note at the title's end, over the
// end of a long title; none for the first language or an unknown code.
TEST_F(AvSeries, HeadingLanguageNote) {
  std::string table = slurp(qob_ / "FIXED" / "QOBTABLE.DAT");
  cat_parse_table_text(table.data(), table.size());
  std::string fifty(50, 'x');
  struct Case {
    std::string title;
    char language;
    std::string heading;
  } cases[] = {
      {"Cats", 'S', "Cats  (Spanish)"},
      {"Cats", ' ', "Cats"},
      {"Cats", 'Z', "Cats"},
      {fifty, 'S', std::string(41, 'x') + "  (Spanish)"},
      {fifty, 'B', std::string(33, 'x') + "  (Spanish/English)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    cat_av_title.title = c.title.c_str();
    cat_av_title.language[2] = c.language;
    char out[70];
    aself_heading(2, out);
    std::string want = c.heading;
    want.resize(69, ' ');
    EXPECT_EQ(std::string(out), want);
  }
  cat_av_title.title = "";
  cat_free_tables();
}

// The whole road as a new user takes it: main menu item 3, the
// audiovisual catalog, a series saved as one item, back in the menu.
TEST_F(AvSeries, WholeRoadFromTheMenu) {
  int rc = run("QOBMENU",
               "{DOWN}{DOWN}{ENTER}"  // Select by series/subject
               "{DOWN}{ENTER}"        // the audiovisual catalog
               "{ENTER}{END}{ENTER}"  // Science and Nature, Weather Wonders
               "{F10}{ENTER}"         // one combined item, quantity 1
               "\"WEATHER\"{F10}"
               "{ESC}");              // back to the main menu
  EXPECT_EQ(rc, 99);
  std::string s = screens();
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBSELF 3 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOASELF 3 3 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("exec C:\\QOB\\FIXED\\QOBMENU 3 3 \n"), std::string::npos) << s;
  EXPECT_NE(dumps(s).back().find("=== QOBMENU"), std::string::npos);
  fs::path list = saved_list();
  ASSERT_FALSE(list.empty()) << s;
  std::string l = slurp(list);
  ASSERT_EQ(l.size(), 4096u + 32u);
  expect_entries(entries_of(l), {avcat_testing::entry(title("Weather Wonders"), 0)}, 1);
  EXPECT_EQ(text(l, 46, 7), "WEATHER");
  for (int k = 1; k <= 6; k++) EXPECT_FALSE(work_file(k)) << k;
}

}  // namespace
