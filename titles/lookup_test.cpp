// The title lookup on the sample catalog: the searches themselves, then the
// form, the match browse and adding a match, run headless from the editor.
#include "titles/lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "lib/screen/screen_testing.h"
#include "platform/platform.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/fixture_test.h"

namespace {

using namespace ttl_testing;

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inst_.create(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      GTEST_SKIP() << "sample catalog builder not built";
    inst_.start_up();
  }
  void TearDown() override {
    Close(-1);
    inst_.destroy();
  }

  std::string title_text(int32_t k) {
    const TitleRecord& t = catalog_titles(inst_)[k - 1];
    std::string s(t.title, 50);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  // Titles matched by the criteria (in title-number order), or {-1} on ESC.
  std::vector<std::string> search(const TtlCriteria& c, char type, int* item_nf = nullptr,
                                  int* isbn_nf = nullptr) {
    plat_test_reset();
    inst_.start_up();
    ttl_title_type = type;
    ttl.title_file = Open(cat_paths.booktitl, cat_title_reclen, &ttl_title_buf);
    ttl_criteria = c;
    int a = 0, b = 0;
    int32_t n = ttl_search_titles(&a, &b);
    if (item_nf) *item_nf = a;
    if (isbn_nf) *isbn_nf = b;
    Close(ttl.title_file);
    ttl.title_file = 0;
    std::vector<std::string> out;
    if (n < 0) return {"cancelled"};
    std::vector<ListEntry> m = read_entries(inst_.host("TEMP/$$$$$$$$.2"));
    EXPECT_EQ(static_cast<int32_t>(m.size()), n);
    std::set<int32_t> seen;
    for (const ListEntry& e : m) {
      EXPECT_TRUE(seen.insert(e.title_number).second) << "title twice: " << e.title_number;
      out.push_back(title_text(e.title_number));
    }
    return out;
  }

  static TtlCriteria criteria(const char* title, const char* author, const char* publisher,
                              const char* item = "", const char* isbn = "") {
    TtlCriteria c{};
    std::snprintf(c.title, sizeof c.title, "%s", title);
    std::snprintf(c.author, sizeof c.author, "%s", author);
    std::snprintf(c.publisher, sizeof c.publisher, "%s", publisher);
    std::snprintf(c.item, sizeof c.item, "%s", item);
    std::snprintf(c.isbn, sizeof c.isbn, "%s", isbn);
    return c;
  }

  static bool has(const std::vector<std::string>& v, const std::string& t) {
    return std::find(v.begin(), v.end(), t) != v.end();
  }

  Installation inst_;
};

TEST_F(LookupTest, EachSearchKindAndTheirIntersections) {
  const std::string maisie = "Maisie and the Moonlight Parade";
  // Every title whose main author is a Nakamura is found by that prefix.
  std::vector<std::string> nakamuras;
  const auto& cat = catalog_titles(inst_);
  for (size_t i = 0; i < cat.size(); i++)
    if (std::string(cat[i].author, 8) == "Nakamura" && !cat_is_cdrom_type(cat[i].misc.type))
      nakamuras.push_back(title_text(static_cast<int32_t>(i + 1)));
  ASSERT_GE(nakamuras.size(), 2u);
  struct Case {
    const char* what;
    TtlCriteria c;
    std::vector<std::string> must;      // among the matches
    std::vector<std::string> must_not;  // not among them
    size_t count;                       // exact count, or 0 for "some"
  } cases[] = {
      // Two titles are called so, by different authors.
      {"title word", criteria("moonlight", "", ""), {maisie}, {}, 2},
      {"title word prefix", criteria("moonl*", "", ""), {maisie}, {}, 0},
      {"two title words", criteria("maisie parade", "", ""), {maisie}, {}, 2},
      {"title and author", criteria("moonlight", "gilchrist", ""), {maisie}, {}, 1},
      {"title words of different titles", criteria("maisie wagon", "", ""), {}, {}, 0},
      {"author prefix", criteria("", "nakamura", ""), nakamuras, {}, 0},
      {"author and title", criteria("parade", "nakamura", ""), {maisie}, {}, 1},
      {"publisher word", criteria("", "", "quillon"), {"The Bear Who Would Not Sleep"}, {maisie}, 0},
      {"title and publisher", criteria("moonlight", "", "fennimore"), {maisie}, {}, 1},
      {"title and wrong publisher", criteria("moonlight", "", "quillon"), {}, {}, 0},
      // The catalog holds "51603-": the typed form with a blank is the same.
      {"item number, '-' as blank", criteria("", "", "", "51603 "), {maisie}, {}, 1},
      {"item number, other fields ignored", criteria("wagon", "", "", "51603 "), {maisie}, {}, 1},
      {"item number without '-'", criteria("", "", "", "87779B"), {"Grandpa's Red Wagon"}, {}, 1},
      {"ISBN", criteria("", "", "", "", "0399602542"), {maisie}, {}, 1},
      {"phrase in the kit text", criteria("moonlight+parade", "", ""), {maisie}, {}, 2},
      {"phrase and author", criteria("moonlight+parade", "nakamura", ""), {maisie}, {}, 1},
      {"phrase in the wrong order", criteria("parade+moonlight", "", ""), {}, {}, 0},
      // Both words of the title begin so: the title is still one match.
      {"prefix of two words of one title", criteria("bas*", "", ""), {"Basketball Basics"}, {}, 0},
      // A last word that starts beyond the 35th place of the title field (or
      // the 15th of the publisher field) may have been cut by the field's
      // width: it is searched as a prefix.
      {"last title word cut by the field",
       criteria((std::string("maisie") + std::string(39, ' ') + "moonl").c_str(), "", ""),
       {maisie}, {}, 2},
      {"the same word inside the field", criteria("maisie moonl", "", ""), {}, {}, 0},
      {"last publisher word cut by the field",
       criteria("", "", (std::string("fennimore") + std::string(11, ' ') + "ha").c_str()),
       {maisie}, {}, 0},
      {"the same publisher word inside the field", criteria("", "", "fennimore ha"), {}, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> got = search(k.c, '1');
    for (const auto& t : k.must) EXPECT_TRUE(has(got, t)) << t;
    for (const auto& t : k.must_not) EXPECT_FALSE(has(got, t)) << t;
    if (k.count) {
      EXPECT_EQ(got.size(), k.count);
    }
    if (k.must.empty() && !k.count) {
      EXPECT_TRUE(got.empty());
    }
  }
}

TEST_F(LookupTest, NotFoundNumbersFallBackToTheOtherCriteria) {
  int item_nf = 0, isbn_nf = 0;
  // 0306406152 is a well-formed ISBN that the sample catalog does not hold.
  std::vector<std::string> got =
      search(criteria("moonlight", "", "", "", "0306406152"), '1', &item_nf, &isbn_nf);
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(isbn_nf, 1);
  EXPECT_EQ(item_nf, 0);
  got = search(criteria("", "", "", "", "0306406152"), '1', &item_nf, &isbn_nf);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(isbn_nf, 0);  // nothing else to search: no "but matching titles"
}

TEST_F(LookupTest, BookAndCdromListsSeeOnlyTheirTitles) {
  const auto& cat = catalog_titles(inst_);
  for (char type : {'1', '2'}) {
    SCOPED_TRACE(type);
    for (const char* word : {"living", "world", "journey"}) {
      std::vector<std::string> got = search(criteria(word, "", ""), type);
      std::vector<ListEntry> m = read_entries(inst_.host("TEMP/$$$$$$$$.2"));
      for (const ListEntry& e : m)
        EXPECT_EQ(cat_is_cdrom_type(cat[e.title_number - 1].misc.type) != 0, type == '2');
      if (std::string(word) == "living") {
        EXPECT_EQ(has(got, "Atlas of the Living World"), type == '2');
      }
    }
  }
}

TEST_F(LookupTest, PostingsEndAtAShortRead) {
  // KEYWORD.PTR cut inside the postings of MOONLIGHT, one whole posting and
  // two bytes of the next left: the search takes that one posting and ends.
  IndexControl ix{};
  ix_open(cat_paths.keyword_idx, CAT_IX_KEYWORD.page, CAT_IX_KEYWORD.key, CAT_IX_KEYWORD.slots, &ix);
  char key[16];
  std::snprintf(key, sizeof key, "%-15s", "MOONLIGHT");
  int32_t start = ix_seek(&ix, key);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(ix.key), 15), key);
  int32_t next = ix_next(&ix);
  ix_close(&ix);
  ASSERT_GE(next - start, 10);  // two postings at least
  std::string ptr = read_all(inst_.host("CAT/KEYWORD.PTR"));
  KeywordPosting first;
  std::memcpy(&first, ptr.data() + start, sizeof first);
  ASSERT_TRUE(first.kind & CAT_KIND_TITLE);
  write_all(inst_.host("CAT/KEYWORD.PTR"), ptr.substr(0, start + 5 + 2));
  std::vector<std::string> got = search(criteria("moonlight", "", ""), '1');
  EXPECT_EQ(got, std::vector<std::string>{title_text(cat_title_number(cat_posting_offset(first)))});
}

// On a generated catalog of 6,000 titles the match files run to thousands
// of entries, more than one block of the buffered transfers: every search
// finds exactly the book titles that hold the words, each once, in title
// order (also when a rewrite in place keeps them all).
TEST_F(LookupTest, LargeMatchFilesAgreeWithTheTitles) {
  fs::path cat = inst_.host("CAT");
  for (const auto& f : fs::directory_iterator(cat)) fs::remove(f.path());
  std::string cmd = std::string(QOB_BIN_DIR) + "/qob-catbuild --synthetic 6000 " + cat.string() +
                    " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  inst_.start_up();
  std::string bytes = read_all(cat / "BOOKTITL.DAT");
  std::vector<TitleRecord> titles(bytes.size() / sizeof(TitleRecord));
  std::memcpy(titles.data(), bytes.data(), titles.size() * sizeof(TitleRecord));
  auto words_of = [](const TitleRecord& t) {
    std::vector<std::string> words;
    std::string w;
    for (char c : std::string(t.title, sizeof t.title) + " ") {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      } else if (!w.empty()) {
        words.push_back(w);
        w.clear();
      }
    }
    return words;
  };
  struct Case {
    const char* typed;
    std::vector<std::string> words;  // each must be a word of the title ("X*": begin one)
  } cases[] = {
      {"about", {"ABOUT"}},
      {"about about", {"ABOUT"}},
      {"volcanoes about", {"VOLCANOES", "ABOUT"}},
      {"silv*", {"SILV*"}},
      {"silver fox", {"SILVER", "FOX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<int32_t> want;
    for (size_t i = 0; i < titles.size(); i++) {
      if (cat_is_cdrom_type(titles[i].misc.type)) continue;
      std::vector<std::string> have = words_of(titles[i]);
      bool all = true;
      for (const std::string& w : c.words) {
        bool found = false;
        for (const std::string& h : have)
          found = found || (w.back() == '*' ? h.rfind(w.substr(0, w.size() - 1), 0) == 0 : h == w);
        all = all && found;
      }
      if (all) want.push_back(static_cast<int32_t>(i + 1));
    }
    plat_test_reset();
    inst_.start_up();
    ttl_title_type = '1';
    ttl.title_file = Open(cat_paths.booktitl, cat_title_reclen, &ttl_title_buf);
    ttl_criteria = criteria(c.typed, "", "");
    int a = 0, b = 0;
    int32_t n = ttl_search_titles(&a, &b);
    Close(ttl.title_file);
    ttl.title_file = 0;
    std::vector<int32_t> got;
    for (const ListEntry& e : read_entries(inst_.host("TEMP/$$$$$$$$.2"))) got.push_back(e.title_number);
    EXPECT_EQ(n, static_cast<int32_t>(got.size()));
    EXPECT_EQ(got, want);
  }
  // The first cases cross the blocks of the transfers.
  EXPECT_GT(std::count_if(titles.begin(), titles.end(),
                          [&](const TitleRecord& t) {
                            return std::string(t.title, 9) == "All About" && !cat_is_cdrom_type(t.misc.type);
                          }),
            2 * 1023);
}

TEST_F(LookupTest, SharedWorkDirectory) {
  // Work files on a network drive ('*': shared, locked) take the same
  // steps: sort, intersection, filter, and the step file is gone after.
  plat_test_reset();
  inst_.start_up();
  std::snprintf(cfg_device.temp_dir, sizeof cfg_device.temp_dir, "*TEMP\\");
  cat_build_paths(&cfg_device, &cat_paths);
  std::snprintf(cat_paths.program_dir, sizeof cat_paths.program_dir, "PROG\\");
  ttl_title_type = '1';
  ttl.title_file = Open(cat_paths.booktitl, cat_title_reclen, &ttl_title_buf);
  ttl_criteria = criteria("moonlight+parade", "nakamura", "");
  int a = 0, b = 0;
  EXPECT_EQ(ttl_search_titles(&a, &b), 1);
  Close(ttl.title_file);
  ttl.title_file = 0;
  std::vector<ListEntry> m = read_entries(inst_.host("TEMP/$$$$$$$$.2"));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(title_text(m[0].title_number), "Maisie and the Moonlight Parade");
  EXPECT_FALSE(fs::exists(inst_.host("TEMP/$$$$$$$$.3")));
}

TEST(LookupPhrases, EveryPartMustOccur) {
  const char text[] = "Maisie and the Moonlight Parade / Arthur Nakamura";
  struct Case {
    const char* criterion;
    int expected;
  } cases[] = {
      {"MOONLIGHT+PARADE", 1}, {"PARADE+MOONLIGHT", 0}, {"MAISIE,MOONLIGHT+PARADE", 1},
      {"MAISIE,RACE", 0},      {"MOON*", 1},            {"ARTHUR+NAKA*", 1},
      {"", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ttl_text_has_phrases(text, static_cast<int>(sizeof text - 1), c.criterion),
              c.expected)
        << c.criterion;
}

TEST(LookupItems, BlankAndDashAtTheSixthPlaceAreEqual) {
  EXPECT_TRUE(ttl_item_equal("51603-", "51603 "));
  EXPECT_TRUE(ttl_item_equal("51603 ", "51603-"));
  EXPECT_TRUE(ttl_item_equal("87779B", "87779B"));
  EXPECT_FALSE(ttl_item_equal("51603-", "51603B"));
  EXPECT_FALSE(ttl_item_equal("51604-", "51603-"));
}

// ---------------------------------------------------------------------------
// The lookup from the editor (F2)
// ---------------------------------------------------------------------------

class LookupScreenTest : public LookupTest {
 protected:
  HeadlessRun run(const std::string& keys) {
    return run_headless(inst_, keys, [] { return browse(7, 0, '1'); });
  }
  // The specific-title selection runs the lookup on the work list before
  // the editor has shown it; the child ends with 50 + specific-titles mode.
  HeadlessRun run_before_editor(const std::string& keys) {
    return run_headless(inst_, keys, [] {
      vid_open_window(2, 23, 1, 78, vid_role[VID_ROLE_OTHER_FIELDS]);
      std::memset(&ttl, 0, sizeof ttl);
      ttl_title_type = '1';
      ttl_specific_mode = 1;
      ttl_find_titles();
      return ttl_specific_mode;
    });
  }
  static bool shows(const HeadlessRun& r, const std::string& text) {
    for (const auto& row : r.screen)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  void list_of(std::vector<int32_t> titles) {
    WorkList w;
    w.list_number = "1234";
    w.titles = std::move(titles);
    write_work_list(inst_, w);
  }
  // The title of that name whose author begins (or, with same = false,
  // does not begin) with author.
  int32_t number_of(const std::string& title, const std::string& author, bool same = true) {
    const auto& cat = catalog_titles(inst_);
    for (size_t i = 0; i < cat.size(); i++)
      if (title_text(static_cast<int32_t>(i + 1)) == title &&
          (std::string(cat[i].author, author.size()) == author) == same)
        return static_cast<int32_t>(i + 1);
    return 0;
  }
};

TEST_F(LookupScreenTest, AddingAMatchPutsItInTitleOrder) {
  int32_t maisie = number_of("Maisie and the Moonlight Parade", "Nakamura");
  int32_t other = number_of("Maisie and the Moonlight Parade", "Nakamura", false);
  ASSERT_GT(maisie, 0);
  ASSERT_GT(other, 0);
  int32_t before = std::min(maisie, other) == maisie ? maisie - 1 : maisie - 2;
  ASSERT_GE(before, 1);
  list_of({before, maisie + 1});
  // Title, then ENTER through the other fields starts the search; one
  // match, ENTER adds it, and the form comes back at once.
  HeadlessRun r = run("{F2}\"moonlight\"{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{ENTER}");
  ASSERT_EQ(r.exit_code, 99);
  EXPECT_TRUE(shows(r, "Enter one or more of the following:"));
  std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].title_number, maisie);
  EXPECT_EQ(e[1].quantity, 1);
  EXPECT_EQ(e[2].title_number, maisie + 1);
  ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
  ListTotals t = ttl_read_totals(&h);
  EXPECT_EQ(t.titles, 3);
  EXPECT_EQ(t.quantity, 3);
  EXPECT_EQ(t.price, int64_t{e[0].price} + e[1].price + e[2].price);
}

TEST_F(LookupScreenTest, BeforeTheEditorStartsASpecificTitleList) {
  // The specific-title selection runs the lookup on an empty work list
  // before the editor: the form sits at the top, the list is not shown.
  list_of({});
  struct Case {
    const char* keys;
    int exit_code;  // 50 + specific-titles mode afterwards
    size_t entries;
  } cases[] = {
      {"\"moonlight\"{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{ENTER}", 51, 1},
      {"{ESC}", 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    list_of({});
    HeadlessRun r = run_before_editor(c.keys);
    EXPECT_EQ(r.exit_code, c.exit_code);
    std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
    EXPECT_EQ(e.size(), c.entries);
    if (c.entries) {
      EXPECT_EQ(e[0].title_number, number_of("Maisie and the Moonlight Parade", "Nakamura"));
      ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
      EXPECT_EQ(std::string(h.dir.first_title, 31), "Maisie and the Moonlight Parade");
      EXPECT_EQ(std::string(h.dir.first_author, 8), "Nakamura");
      EXPECT_EQ(h.dir.title_type, '1');
    }
  }
}

TEST_F(LookupScreenTest, FormDialogsAndMatchBrowse) {
  int32_t maisie = number_of("Maisie and the Moonlight Parade", "Nakamura");
  struct Case {
    const char* what;
    const char* keys;
    const char* shown;
  } cases[] = {
      {"match browse", "{F2}{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}", "returns to search."},
      {"card of a match", "{F2}{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{F1}", "ESC exits card."},
      {"already on list", "{F2}\"moonlight\"{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{ENTER}", "already on list"},
      {"ISBN not found", "{F2}{DOWN}{DOWN}{DOWN}\"0-306-40615-2\"{ENTER}", "ISBN not found.  If you want to add"},
      {"ISBN not found, titles found",
       "{F2}\"moonlight\"{DOWN}{DOWN}{DOWN}\"0-306-40615-2\"{ENTER}", "ISBN not found, but matching titles found."},
      {"invalid item number", "{F2}{DOWN}{DOWN}{DOWN}\"12\"{ENTER}", "invalid QOB number"},
      {"eight characters", "{F2}{DOWN}{DOWN}{DOWN}\"12345678\"{ENTER}", "invalid QOB number or ISBN"},
      {"stop words only", "{F2}\"the\"{ENTER}", "cannot search on THE"},
      {"ESC in the form returns to the list", "{F2}{ESC}", "views full title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_of({maisie});
    HeadlessRun r = run(c.keys);
    EXPECT_EQ(r.exit_code, 99);
    EXPECT_TRUE(shows(r, c.shown)) << [&] {
      std::string s;
      for (const auto& row : r.screen) s += row + "\n";
      return s;
    }();
  }
}

}  // namespace

namespace {

class LookupDialogTest : public LookupScreenTest {
 protected:
  static std::string screen_text(const HeadlessRun& r) {
    std::string s;
    for (const auto& row : r.screen) s += row + "\n";
    return s;
  }
};

TEST_F(LookupDialogTest, NumbersNotFoundAndTheirQuestions) {
  // 12345 is a well-formed item number and 0-306-40615-2 a well-formed ISBN
  // that the sample catalog does not hold; 0306406153 has a wrong check
  // character.
  struct Case {
    const char* what;
    const char* keys;
    const char* shown;      // on the last screen
    const char* not_shown;  // nor this
  } cases[] = {
      {"item number alone", "{F2}{DOWN}{DOWN}{DOWN}\"12345\"{ENTER}",
       " Item number not found.  If you want to add this entry for QOB research,", nullptr},
      {"item number and title", "{F2}\"moonlight\"{DOWN}{DOWN}{DOWN}\"12345\"{ENTER}",
       " Item number not found, but matching titles found.", nullptr},
      // After the dialog the focus is on the author: the name typed next is
      // searched as the author (with the item number, which is not found).
      {"focus on the author after the dialog",
       "{F2}{DOWN}{DOWN}{DOWN}\"12345\"{ENTER}{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}",
       " Item number not found, but matching titles found.", nullptr},
      {"wrong check character asks", "{F2}{DOWN}{DOWN}{DOWN}\"0306406153\"{ENTER}",
       " ISBN has invalid checkdigit.  Use it anyway (Y/N)?", nullptr},
      {"Y and ENTER uses it", "{F2}{DOWN}{DOWN}{DOWN}\"0306406153\"{ENTER}\"Y\"{ENTER}",
       " ISBN not found.  If you want to add", nullptr},
      {"N enters the field again", "{F2}{DOWN}{DOWN}{DOWN}\"0306406153\"{ENTER}{ENTER}",
       "Enter one or more of the following:", "not found"},
      {"Y without ENTER is no", "{F2}{DOWN}{DOWN}{DOWN}\"0306406153\"{ENTER}\"Y\"{TAB}",
       "Enter one or more of the following:", "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_of({1});
    HeadlessRun r = run(c.keys);
    EXPECT_EQ(r.exit_code, 99);
    EXPECT_TRUE(shows(r, c.shown)) << screen_text(r);
    if (c.not_shown) {
      EXPECT_FALSE(shows(r, c.not_shown)) << screen_text(r);
    }
  }
}

TEST_F(LookupDialogTest, EscCancelsARunningSearch) {
  list_of({1});
  HeadlessRun r = run("{F2}\"moonlight\"{ENTER}{ENTER}{ENTER}{ENTER}{ESC-AFTER 0}");
  EXPECT_EQ(r.exit_code, 99);
  // Back in the form, no browse and no "Search complete".
  EXPECT_TRUE(shows(r, "Enter one or more of the following:")) << screen_text(r);
  EXPECT_FALSE(shows(r, "Search complete.")) << screen_text(r);
  EXPECT_FALSE(shows(r, "returns to search.")) << screen_text(r);
}

TEST_F(LookupDialogTest, AddingMoreFromOneBrowse) {
  // "moonlight" matches the two titles of that name; the first is added
  // with ENTER, then the question decides whether the second follows.
  int32_t a = number_of("Maisie and the Moonlight Parade", "Nakamura");
  int32_t b = number_of("Maisie and the Moonlight Parade", "Nakamura", false);
  struct Case {
    const char* what;
    const char* answer;
    size_t entries;  // on the list afterwards (one was there)
  } cases[] = {
      {"Y adds the next one too", "\"Y\"{ENTER}{ENTER}", 3},
      {"N ends the browse", "{ENTER}", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_of({1});
    HeadlessRun r = run(std::string("{F2}\"moonlight\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}") +
                        c.answer);
    EXPECT_EQ(r.exit_code, 99);
    // The lookup comes back at once after an addition, over the list.
    EXPECT_TRUE(shows(r, "Enter one or more of the following:")) << screen_text(r);
    EXPECT_TRUE(shows(r, "ESC views list.")) << screen_text(r);
    // ESC there goes back to the list for good.
    list_of({1});
    HeadlessRun back = run(std::string("{F2}\"moonlight\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}") +
                           c.answer + "{ESC}");
    EXPECT_TRUE(shows(back, "views full title")) << screen_text(back);
    EXPECT_FALSE(shows(back, "Enter one or more of the following:")) << screen_text(back);
    std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
    ASSERT_EQ(e.size(), c.entries);
    std::set<int32_t> on;
    for (const ListEntry& x : e) on.insert(x.title_number);
    EXPECT_TRUE(on.count(std::min(a, b)));
    EXPECT_EQ(on.count(std::max(a, b)), c.entries == 3 ? 1u : 0u);
  }
}

TEST_F(LookupDialogTest, CardOfAMatchComesBackAfterTheReviewListing) {
  list_of({1});
  // alt-F7 switches the review listing on: the same card is shown again
  // with the title record's review codes, and the browse keys still work.
  HeadlessRun r = run("{F2}{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{F1}{A-F7}");
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_TRUE(shows(r, "ESC exits card.")) << screen_text(r);
  EXPECT_TRUE(shows(r, "** orig **")) << screen_text(r);
  EXPECT_FALSE(shows(r, "arrows or ENTER or ESC")) << screen_text(r);
}

// Column of the first character of text in a row of UTF-8 screen text.
int column_of(const std::string& row, const std::string& text) {
  size_t at = row.find(text);
  if (at == std::string::npos) return -1;
  int col = 0;
  for (size_t i = 0; i < at; i++)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) col++;
  return col;
}

TEST_F(LookupDialogTest, FormKeepsItsColoursAfterAField) {
  // After a field has been entered the form is drawn again: its key help
  // is in the form's attribute, like its labels, not in a field's.
  setenv("QOB_SCREEN_ATTRS", "1", 1);
  list_of({1});
  HeadlessRun r = run("{F2}\"moonlight\"{ENTER}");
  unsetenv("QOB_SCREEN_ATTRS");
  EXPECT_EQ(r.exit_code, 99);
  std::vector<ScreenDump> dumps = screen_test_read_dumps(inst_.host("screen.txt").string());
  ASSERT_FALSE(dumps.empty());
  const ScreenDump& d = dumps.back();
  int label_row = -1, help_row = -1;
  for (int i = 0; i < static_cast<int>(d.rows.size()); i++) {
    if (column_of(d.rows[i], "Title:") >= 0) label_row = i;
    if (column_of(d.rows[i], "highlight.") >= 0) help_row = i;
  }
  ASSERT_GE(label_row, 0);
  ASSERT_GT(help_row, label_row) << screen_text(r);
  int label = d.attr(label_row, column_of(d.rows[label_row], "Title:"));
  EXPECT_EQ(d.attr(help_row, column_of(d.rows[help_row], "highlight.")), label);
  EXPECT_EQ(d.attr(help_row, column_of(d.rows[help_row], "cancels.")), label);
}

}  // namespace

namespace {

TEST_F(LookupDialogTest, FormAndBrowseRowsFollowTheList) {
  // From the list (highlight on row 4 of the editor's window) the form
  // takes screen rows 16-23 and the browse of two matches stands above it,
  // its frame on the form's first line; before the editor (no list on the
  // screen) the form is at rows 2-9 and the browse below it, its frame on
  // the form's last line.
  auto row_of = [](const HeadlessRun& r, const std::string& text) {
    for (size_t i = 0; i < r.screen.size(); i++)
      if (r.screen[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  list_of({1});
  HeadlessRun below = run("{F2}\"moonlight\"{ENTER}{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(row_of(below, "Title:"), 16 + 2) << screen_text(below);
  EXPECT_EQ(row_of(below, "pub       yr bnd"), 13 - 2) << screen_text(below);
  EXPECT_EQ(row_of(below, "returns to search."), 13 - 2 + 2 + 2) << screen_text(below);

  list_of({});
  HeadlessRun above = run_before_editor("\"moonlight\"{ENTER}{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(row_of(above, "Enter one or more of the following:"), 2) << screen_text(above);
  EXPECT_EQ(row_of(above, "pub       yr bnd"), 10) << screen_text(above);
  EXPECT_EQ(row_of(above, "returns to search."), 14) << screen_text(above);
}

}  // namespace

namespace {

TEST_F(LookupDialogTest, MatchRowsByListKind) {
  // A CD-ROM list heads the browse with the platform; after an addition
  // the match row carries '+' before its binding while the question waits.
  struct Case {
    const char* what;
    char type;
    const char* keys;
    std::vector<std::string> shown;
  } cases[] = {
      {"CD-ROM list", '2', "{F2}\"living\"{ENTER}{ENTER}{ENTER}{ENTER}",
       {" platform   title", "Atlas of the Living World"}},
      {"book list, one of two added", '1', "{F2}\"moonlight\"{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}",
       {" author     title", "Item added.  Add more items from this browse (Y/N)?", "90+PAP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkList w;
    w.list_number = "1234";
    w.title_type = c.type;
    w.titles = {};  // F2 from the empty-list menu
    write_work_list(inst_, w);
    char type = c.type;
    HeadlessRun r = run_headless(inst_, c.keys, [type] { return browse(7, 0, type); });
    EXPECT_EQ(r.exit_code, 99);
    for (const auto& s : c.shown) EXPECT_TRUE(shows(r, s)) << s << "\n" << screen_text(r);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Adding titles: the sort place of a match and "as is" entries
// ---------------------------------------------------------------------------

namespace {

class AddingTest : public LookupDialogTest {
 protected:
  // The work list of these titles with the catalog's sort keys (or -1 when
  // keys is false) under the given sort order, and hand entries.
  void sorted_list(std::vector<int32_t> titles, const char* order, bool keys,
                   std::vector<HandEntry> hands = {}) {
    WorkList w;
    w.list_number = "1234";
    w.titles = titles;
    w.hands = std::move(hands);
    write_work_list(inst_, w);
    std::string bytes = read_all(inst_.host("TEMP/$$$$$$$$.1"));
    std::memcpy(&bytes[LH_SORT_ORDER], order, 4);
    const auto& cat = catalog_titles(inst_);
    for (size_t i = 0; keys && i < titles.size(); i++) {
      ListEntry e;
      char* at = &bytes[sizeof(ListHeader) + i * sizeof(ListEntry)];
      std::memcpy(&e, at, sizeof e);
      if (titles[i] < 1) continue;  // not in the catalog: keys stay -1
      const TitleRecord& t = cat[titles[i] - 1];
      e.author_key = t.author_place;
      e.dewey_key = t.dewey_place;
      e.publisher_key = t.pub_place;
      std::memcpy(at, &e, sizeof e);
    }
    write_all(inst_.host("TEMP/$$$$$$$$.1"), bytes);
  }
  static HandEntry hand(const char* title, const char* author, int32_t price) {
    HandEntry h;
    std::memset(&h, 0, sizeof h);
    h.quantity = 1;
    txt_set_fixed(h.title, title, 50, 0);
    txt_set_fixed(h.author, author, 20, 0);
    h.price = price;
    return h;
  }
};

TEST_F(AddingTest, MatchGoesToItsPlaceInTheListsOrder) {
  const auto& cat = catalog_titles(inst_);
  int32_t maisie = number_of("Maisie and the Moonlight Parade", "Nakamura");
  const TitleRecord& mt = cat[maisie - 1];
  // a: author before Nakamura but a later title; b: author after it but an
  // earlier title. By author the new title goes between them, by title
  // before both.
  int32_t a = 0, b = 0;
  for (int32_t k = 1; k <= static_cast<int32_t>(cat.size()); k++) {
    const TitleRecord& t = cat[k - 1];
    if (cat_is_cdrom_type(t.misc.type)) continue;
    if (!a && t.author_place < mt.author_place && k > maisie) a = k;
    if (!b && t.author_place > mt.author_place && k < maisie) b = k;
  }
  ASSERT_TRUE(a && b);
  struct Case {
    const char* what;
    std::vector<int32_t> list;
    const char* order;
    bool keys;
    size_t hands;
    std::vector<int32_t> after;  // catalog entries afterwards
  } cases[] = {
      {"by author", {a, b}, "ATDP", true, 0, {a, maisie, b}},
      {"by title", {b, a}, "TADP", true, 0, {b, maisie, a}},
      // Keys compare as the sort compares them: unset keys (-1), and the
      // titles not in the catalog, come after every real key.
      {"by author, keys unset", {a, b}, "ATDP", false, 0, {maisie, a, b}},
      {"by title, a title not in the catalog last", {b, a, -1}, "TADP", true, 0, {b, maisie, a, -1}},
      // Last of the catalog entries, before the hand entries.
      {"after all others", {1, 2}, "TADP", true, 1, {1, 2, maisie}},
      {"after all others in the catalog", {1, 2, -1}, "TADP", true, 0, {1, 2, maisie, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HandEntry> hands;
    if (c.hands) hands.push_back(hand("A BOOK OF MY OWN", "SMITH", 500));
    sorted_list(c.list, c.order, c.keys, hands);
    ListHeader h0 = read_header(inst_.host("TEMP/$$$$$$$$.1"));
    ListTotals before = ttl_read_totals(&h0);
    HeadlessRun r = run("{F2}\"moonlight\"{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{ENTER}");
    EXPECT_EQ(r.exit_code, 99);
    std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
    std::vector<int32_t> got;
    for (const ListEntry& x : e) got.push_back(x.title_number);
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(read_hands(inst_.host("TEMP/$$$$$$$$.6")).size(), c.hands);
    // The new entry: quantity 1, item, price, paperback flag, sort keys.
    auto it = std::find(got.begin(), got.end(), maisie);
    ASSERT_NE(it, got.end());
    const ListEntry& n = e[it - got.begin()];
    EXPECT_EQ(n.quantity, 1);
    EXPECT_EQ(std::string(n.item_number, 6), std::string(mt.misc.item, 6));
    EXPECT_EQ(n.price, cat_price_cents(mt.misc));
    EXPECT_EQ(n.flags, ENTRY_PAPERBACK);
    EXPECT_EQ(n.author_key, mt.author_place);
    ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
    ListTotals t = ttl_read_totals(&h);
    EXPECT_EQ(t.titles, before.titles + 1);
    EXPECT_EQ(t.quantity, before.quantity + 1);
    EXPECT_EQ(t.price, before.price + n.price);
    EXPECT_EQ(t.flag_titles, before.flag_titles + 1);
    EXPECT_EQ(t.flag_qty, before.flag_qty + 1);
  }
}

TEST_F(AddingTest, AsIsDialog) {
  // ZZQX is no word of the catalog: nothing matches, the dialog opens.
  const std::string both = "{F2}\"ZZQX\"{ENTER}\"NOBODY\"{ENTER}{ENTER}{ENTER}";
  const std::string title_only = "{F2}\"ZZQX\"{ENTER}{ENTER}{ENTER}{ENTER}";
  const std::string author_only = "{F2}{DOWN}\"NOBODY\"{ENTER}{ENTER}{ENTER}";
  struct Case {
    const char* what;
    std::vector<int32_t> list;
    std::string keys;
    int32_t added_price;  // price of the hand entry added, -1 none added
    const char* shown;    // on the last screen, or null
  } cases[] = {
      {"add with a price", {1}, both + "\"12.50\"{ENTER}", 1250, "Enter one or more"},
      {"add without a price", {1}, both + "{ENTER}", 0, nullptr},
      {"first entry of an empty list", {}, both + "{ENTER}", 0, nullptr},
      {"new title data", {1}, both + "{DOWN}{DOWN}{ENTER}", -1, "Enter one or more"},
      {"correct", {1}, both + "{DOWN}{ENTER}", -1, "ZZQX"},
      {"ESC is correct", {1}, both + "{ESC}", -1, "ZZQX"},
      {"TAB", {1}, both + "{TAB}", -1, "arrows or ENTER or ESC"},
      {"the price comes back after a move", {1}, both + "\"7\"{DOWN}{UP}{ENTER}", 700, nullptr},
      // Only a title: the dialog starts on "Correct"; add is refused.
      {"title only, add", {1}, title_only + "{UP}{ENTER}", -1, "enter an author and/or a publisher"},
      // "Correct" puts the focus on the author: the name typed next is the
      // author, and the dialog then starts on "Add".
      {"title only, correct, author", {1},
       title_only + "{ENTER}\"NOBODY\"{ENTER}{ENTER}{ENTER}{ENTER}", 0, nullptr},
      {"author only, add", {1}, author_only + "{UP}{ENTER}", -1, "enter a title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sorted_list(c.list, "TADP", false);
    ListHeader h0 = read_header(inst_.host("TEMP/$$$$$$$$.1"));
    ListTotals before = ttl_read_totals(&h0);
    HeadlessRun r = run(c.keys);
    EXPECT_EQ(r.exit_code, 99);
    if (c.shown) {
      EXPECT_TRUE(shows(r, c.shown)) << screen_text(r);
    }
    std::vector<HandEntry> hands = read_hands(inst_.host("TEMP/$$$$$$$$.6"));
    ListHeader h = read_header(inst_.host("TEMP/$$$$$$$$.1"));
    ListTotals t = ttl_read_totals(&h);
    if (c.added_price < 0) {
      EXPECT_TRUE(hands.empty());
      EXPECT_EQ(t.titles, before.titles);
      continue;
    }
    ASSERT_EQ(hands.size(), 1u);
    const HandEntry& x = hands[0];
    EXPECT_EQ(x.quantity, 1);
    EXPECT_EQ(x.price, c.added_price);
    EXPECT_EQ(std::string(x.title, 50), "ZZQX" + std::string(46, ' '));
    EXPECT_EQ(std::string(x.author, 20), "NOBODY" + std::string(14, ' '));
    EXPECT_EQ(std::string(x.publisher, 15), std::string(15, ' '));
    EXPECT_EQ(std::string(x.isbn, 10), std::string(10, ' '));
    EXPECT_EQ(std::string(x.item_number, 6), std::string(6, ' '));
    EXPECT_EQ(std::string(x.reserved0, 12), std::string(12, '\0'));
    EXPECT_EQ(t.titles, before.titles + 1);
    EXPECT_EQ(t.quantity, before.quantity + 1);
    EXPECT_EQ(t.price, before.price + c.added_price);
    EXPECT_EQ(t.flag_titles, before.flag_titles);
    EXPECT_EQ(h.dir.title_type, '1');
    if (c.list.empty()) {
      EXPECT_EQ(std::string(h.dir.first_title, 4), "ZZQX");
      EXPECT_EQ(std::string(h.dir.first_author, 6), "NOBODY");
    } else {
      EXPECT_EQ(std::memcmp(h.dir.first_title, h0.dir.first_title, 50), 0);
    }
  }
}

TEST_F(AddingTest, AsIsPriceInTheLocalCurrency) {
  // 2.5 pesos to the dollar: 25.00 typed are 10.00 U.S. dollars.
  sorted_list({1}, "TADP", false);
  const std::string keys = "{F2}\"ZZQX\"{ENTER}\"NOBODY\"{ENTER}{ENTER}{ENTER}";
  auto body = [] {
    std::snprintf(cfg_device.currency_name, sizeof cfg_device.currency_name, "Pesos");
    cat_set_currency("Pesos", "2.5");
    pu_set_currency(cat_local_currency(), cat_currency_rate, cat_price_unit);
    return browse(7, 0, '1');
  };
  HeadlessRun r = run_headless(inst_, keys, body);
  EXPECT_TRUE(shows(r, "Add to list as is.  Estimated price in Pesos (optional):")) << screen_text(r);
  run_headless(inst_, keys + "\"25.00\"{ENTER}", body);
  std::vector<HandEntry> hands = read_hands(inst_.host("TEMP/$$$$$$$$.6"));
  ASSERT_EQ(hands.size(), 1u);
  EXPECT_EQ(hands[0].price, 1000);
}

}  // namespace

namespace {

TEST_F(AddingTest, OlderCatalogLayoutKeepsTheSortKeysUnset) {
  // 128-byte title records carry no places: every letter of the sort order
  // compares the title number, the new entry's sort keys stay -1, and the
  // searches read the shorter records.
  // The title numbers and prices are the same in both layouts: take them
  // from the current one before it is replaced.
  int32_t maisie = number_of("Maisie and the Moonlight Parade", "Nakamura");
  int32_t price = cat_price_cents(catalog_titles(inst_)[maisie - 1].misc);
  std::string cmd = (fs::path(QOB_BIN_DIR) / "qob-catbuild").string() +
                    " --old-layout --date 03/15/95 " + inst_.host("CAT").string() + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  sorted_list({1, maisie + 1, -1}, "ATDP", false);
  HeadlessRun r = run_headless(
      inst_, "{F2}\"moonlight\"{ENTER}\"nakamura\"{ENTER}{ENTER}{ENTER}{ENTER}", [] {
        cat_title_reclen = CAT_TITLE_LEN_OLD;
        return browse(7, 0, '1');
      });
  EXPECT_EQ(r.exit_code, 99);
  std::vector<ListEntry> e = read_entries(inst_.host("TEMP/$$$$$$$$.1"));
  ASSERT_EQ(e.size(), 4u);
  // By author with every key unset, the new entry's too: the title number
  // decides, and the title not in the catalog stays last.
  EXPECT_EQ(e[1].title_number, maisie);
  EXPECT_EQ(e[3].title_number, -1);
  EXPECT_EQ(e[1].author_key, -1);
  EXPECT_EQ(e[1].dewey_key, -1);
  EXPECT_EQ(e[1].publisher_key, -1);
  EXPECT_EQ(e[1].price, price);
}

}  // namespace
