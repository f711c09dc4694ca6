// Entry texts and wrapping of the book and CD-ROM printouts, in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "programs/print/print.h"
#include "services/bookcat.h"

namespace {

// A kit record: the 34-byte leader (Dewey number at 16), then the fields.
std::string kit(const std::string& dewey, const std::vector<std::string>& fields) {
  // The Dewey number replaces as many blanks as it is long, so the leader stays 34 bytes while the
  // number has at most 18 characters. "813.54" takes bytes 16 to 21, and an empty number leaves
  // the leader blank.
  std::string r(34, ' ');
  r.replace(16, dewey.size(), dewey);
  for (const std::string& f : fields) r += f + '\x1e';
  return r + '\x1d';
}

// Builds a title record the way the fields are stored: padded with blanks and without a closing
// NUL. Nothing checks the lengths, so each text must fit its field. A number not set here holds
// blank bytes, not zero.
TitleRecord title(const char* author, const char* name, const char* publisher, int year, int reading,
                  int pages) {
  TitleRecord t;
  std::memset(&t, ' ', sizeof t);
  // The year is kept in two digits, 88 for '88 and 5 for '05. The cases that pass -1 expect a text
  // without a year unless the kit supplies one.
  t.misc.year = static_cast<int8_t>(year);
  t.misc.type = 'T';
  t.misc.reading = static_cast<int8_t>(reading);
  t.kit_offset = 0;
  std::memcpy(t.author, author, std::strlen(author));
  std::memcpy(t.title, name, std::strlen(name));
  std::memcpy(t.publisher, publisher, std::strlen(publisher));
  t.pages = static_cast<uint16_t>(pages);
  return t;
}

// Wraps the entry that was built last, so a prt_build call has to come first. The lines are copied
// into strings and stay valid when the test builds its next entry.
std::vector<std::string> lines() {
  std::vector<std::string> out;
  int n = prt_wrap_entry();
  for (int i = 0; i < n; i++) out.push_back(prt_wrapped_line(i));
  return out;
}

class Entries : public ::testing::Test {
 protected:
  // The annotated switch lives in the global run state, and WrappingAndAnnotation leaves it on, so
  // it is reset before each test.
  void SetUp() override {
    prt_alloc_buffers("Memory allocation for kit file");
    prt.annotated = 0;
  }
  // Without this the next prt_alloc_buffers would return at once and the test would start with the
  // old contents instead of a zeroed block.
  void TearDown() override { prt_free_buffers(); }
  // Clearing the whole buffer and copying at most its size less one keeps a NUL behind the text.
  // An empty string gives a kit of length 0, which is how the cases without kit text are made.
  void set_kit(const std::string& k) {
    std::memset(prt_work->kit, 0, sizeof prt_work->kit);
    std::memcpy(prt_work->kit, k.data(), std::min(k.size(), sizeof prt_work->kit - 1));
    prt_set_kit_length(static_cast<int>(k.size()));
  }
};

// In the first case the author is cut at the first comma, the title before " / ", the publisher is
// taken between " : " and the next comma, and "c1994." gives '94. With no kit text the same parts
// come from the title record.
TEST_F(Entries, CatalogTitleText) {
  struct Case {
    const char* what;
    std::string kit;
    TitleRecord rec;
    char type;
    int reclen;
    std::string want;
  } cases[] = {
      {"kit fields", kit("", {"100Smith, John, 1950-", "245The long title / by someone", "260New York : Scholastic, c1994."}),
       title("", "", "", -1, 0, 0), '1', 160, "Smith: The long title -- Scholastic '94"},
      {"no kit text: the title record", "", title("Doe, Jane", "Plain title", "Acme", 88, 0, 0), '1', 160,
       "Doe: Plain title -- Acme '88"},
      {"no kit text, CD-ROM: no author", "", title("MW Doe", "Plain title", "Acme", 88, 0, 0), '2', 160,
       "Plain title -- Acme '88"},
      {"year of the first run of the last word", kit("", {"245T", "260Boston : Pub ; 1990-1994"}),
       title("", "", "", -1, 0, 0), '1', 160, "T -- Pub '90"},
      {"no publisher in the field", kit("", {"245T", "260[n.p.]"}), title("", "", "House", 5, 0, 0), '1', 160,
       "T -- [n.p.] '05"},
      {"Dewey, reading level and pages", kit("813.54", {"245T"}), title("", "", "", -1, 45, 32), '1', 160,
       "T {IL 813.54}, RL 4.5, 32p"},
      {"128-byte records have no page count", kit("", {"245T"}), title("", "", "", -1, 45, 32), '1', 128,
       "T, RL 4.5"},
      {"CD-ROM titles print no page count", kit("", {"245T"}), title("", "", "", -1, 0, 32), '2', 160, "T"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_kit(c.kit);
    prt_build_annotated_entry(&c.rec, c.reclen, c.type);
    std::string joined;
    // A bar between lines would show up in the comparison if an entry wrapped by mistake. The
    // wanted texts all fit the 44 characters of the item line.
    for (const std::string& l : lines()) joined += (joined.empty() ? "" : "|") + l;
    EXPECT_EQ(joined, c.want);
  }
}

// The 50-letter word fills the 44 places of the item line, and its last 6 letters go on to the
// next line together with " end".
TEST_F(Entries, WrappingAndAnnotation) {
  std::string word50(50, 'w');
  TitleRecord rec = title("", "", "", -1, 0, 0);
  set_kit(kit("", {"245" + word50 + " end"}));
  prt_build_annotated_entry(&rec, 160, '1');
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], std::string(44, 'w'));  // a word longer than the line is cut
  EXPECT_EQ(l[1], "wwwwww end");

  // Words break at blanks: 44 on the item line, 55 after it; the annotation
  // (Annotated printouts only) in lines of 76; '~' never breaks.
  std::string title_text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho";
  std::string note;
  // Ten words of 6 characters and twenty of 7, blanks included, make 200 characters. That is more
  // than two lines of 76 and less than three, hence the three extra lines expected below.
  for (int i = 0; i < 30; i++) note += "word" + std::to_string(i) + " ";
  set_kit(kit("", {"100Writer, A.", "245" + title_text, "260Here : There, 1999.", "520" + note}));
  for (int annotated : {0, 1}) {
    SCOPED_TRACE(annotated);
    prt.annotated = annotated;
    prt_build_annotated_entry(&rec, 160, '1');
    l = lines();
    // This line has 43 characters. The next word, "eta", would bring it to 47, over the limit of
    // 44.
    EXPECT_EQ(l[0], "Writer: alpha beta gamma delta epsilon zeta");
    // These are 51 characters. A blank and "--" would still fit in 55, so the dashes move down
    // only because the '~' ties them to the publisher.
    EXPECT_EQ(l[1], "eta theta iota kappa lambda mu nu xi omicron pi rho");
    EXPECT_EQ(l[2], "-- There '99");  // "--~There" does not break
    ASSERT_EQ(l.size(), annotated ? 6u : 3u);
    for (size_t i = 3; i < l.size(); i++) EXPECT_LE(l[i].size(), 76u);
    if (annotated) {
      EXPECT_EQ(l[3].substr(0, 12), "word0 word1 ");
    }
  }
}

// A hand entry prints its author in full, with no cut at the comma. "ISBN" alone would still fit
// on the first line, at 39 of 44 characters, but it moves down with its number.
TEST_F(Entries, HandEntryText) {
  HandEntry h;
  std::memset(&h, ' ', sizeof h);
  std::memcpy(h.author, "Hand, Author", 12);
  std::memcpy(h.title, "A hand title", 12);
  std::memcpy(h.publisher, "Pub", 3);
  prt_build_odo_entry(h.author, h.title, h.publisher, "0-399-60254-2");
  EXPECT_EQ(lines(), (std::vector<std::string>{"Hand, Author: A hand title -- Pub,", "ISBN 0-399-60254-2"}));
  // With author, publisher and ISBN all blank, the colon, the dashes and the word ISBN must go
  // too, leaving just the title.
  std::memset(h.author, ' ', sizeof h.author);
  std::memset(h.publisher, ' ', sizeof h.publisher);
  prt_build_odo_entry(h.author, h.title, h.publisher, "             ");
  EXPECT_EQ(lines(), (std::vector<std::string>{"A hand title"}));
}

// The order of the searches matters, as each one starts where the last one stopped. The failed
// searches for 100 and 300 must leave the position in front of 520, or the search for 520 would
// fail as well.
TEST_F(Entries, FieldSearchGoesForwardOnly) {
  set_kit(kit("", {"100Author.", "245Title.", "520Note."}));
  prt_kit_rewind();
  EXPECT_STREQ(prt_find_marc_field("245"), "Title.");
  EXPECT_STREQ(prt_find_marc_field("100"), "");  // behind the position
  EXPECT_STREQ(prt_find_marc_field("300"), "");  // not there: the next tag is greater
  EXPECT_STREQ(prt_find_marc_field("520"), "Note.");
  EXPECT_STREQ(prt_find_marc_field("650"), "");  // past the last field
}

}  // namespace
