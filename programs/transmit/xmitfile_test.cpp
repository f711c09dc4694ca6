#include "programs/transmit/xmitfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/files/fio_testkit.h"
#include "programs/transmit/comline.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/entries.h"

namespace {

TEST(ComCompressRecord, CleansFieldsAndCutsLine) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"BILL~Town Library                ~                    ~   ~", "BILL~Town Library"},
      {"SHIP~Name   ~   ~  ~City  ~ ~  ", "SHIP~Name~~~City"},
      {"1 A  B     ", "1 A  B"},
      {"222T", "222T"},
      {"CONTACT~Ann\xe9~tel~x", "CONTACT~Ann"},
      {"CONTACT~Ann~\x01~x", "CONTACT~Ann"},
      {"       ~5~~ODO~Smith", "~5~~ODO~Smith"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char buf[COM_TEXT_MAX];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    com_compress_record(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST(ComDigitsOnly, KeepsDigitsAndPoint) {
  struct Case {
    const char* in13;
    const char* out;
  } cases[] = {{"NONE         ", ""}, {"1,234.50     ", "1234.50"}, {"$99 9999999999", "99999999999"}};
  for (const auto& c : cases) {
    char out[14];
    com_digits_only(c.in13, out);
    EXPECT_STREQ(out, c.out) << c.in13;
    EXPECT_EQ(out[13], 0);
  }
}

TEST(ComListEligible, MarkStatusAndSent) {
  struct Case {
    char mark, status, sent;
    int want;
  } cases[] = {{'*', 'o', ' ', 1}, {'*', 'f', ' ', 1}, {' ', 'o', ' ', 0},
               {'*', 'p', ' ', 0}, {'*', ' ', ' ', 0}, {'*', 'o', 'x', 0}};
  for (const auto& c : cases) {
    char h[LST_HEADER_SIZE] = {};
    h[372] = c.mark;
    h[373] = c.status;
    h[374] = c.sent;
    EXPECT_EQ(com_list_eligible(h), c.want) << c.mark << c.status << c.sent;
  }
}

void put(ListHeader* h, int offset, const char* text) {
  std::memcpy(reinterpret_cast<char*>(h) + offset, text, std::strlen(text));
}

class XmitTest : public FioTest {
 protected:
  void SetUp() override {
    FioTest::SetUp();
    setenv("QOB_NOW", "2026-03-04T10:00:00", 1);
    cfg_device_defaults(&cfg_device);
    std::snprintf(cfg_device.version, sizeof cfg_device.version, "6.1 ");
    std::snprintf(cfg_device.temp_dir, sizeof cfg_device.temp_dir, "C:\\");
    std::snprintf(cfg_device.lists_dir, sizeof cfg_device.lists_dir, "C:\\");
    std::snprintf(cat_paths.qobhead, CAT_PATH, "C:\\QOBHEAD.DAT");
    std::snprintf(cat_paths.work[0], CAT_PATH, "C:\\$$$$$$$$.1");
    std::snprintf(cat_catalog_id, sizeof cat_catalog_id, "251130");
  }
  void TearDown() override {
    unsetenv("QOB_NOW");
    FioTest::TearDown();
  }
  ListHeader list(const char* number, char mark, char status, char sent) {
    ListHeader h;
    lst_init_header(&h);
    put(&h, 42, number);
    char* b = reinterpret_cast<char*>(&h);
    b[372] = mark;
    b[373] = status;
    b[374] = sent;
    return h;
  }
  void write_dir(const std::vector<ListHeader>& lists) {
    ListHeader master;
    lst_init_header(&master);
    put(&master, 42, "1009");
    std::string data(reinterpret_cast<const char*>(&master), sizeof master);
    for (const auto& h : lists) data.append(reinterpret_cast<const char*>(&h), sizeof h);
    spit(dir + "/QOBHEAD.DAT", data);
  }
};

TEST_F(XmitTest, PurchaseOrderLinesAndTotals) {
  ListHeader h = list("1001", '*', 'o', ' ');
  put(&h, 512, "  C-77 \t    ");
  put(&h, 416, "PO-9");
  put(&h, 432, "1,234.50     ");
  put(&h, 466, "B");
  put(&h, 576, "Town Library");
  put(&h, 704, "Branch");
  put(&h, 794, "Springfield");
  put(&h, 832, "Ann Reader");
  put(&h, 1025 + 1, "K");
  put(&h, 1025 + 4, "K");
  put(&h, 1536, "2T");
  write_dir({h});
  // The list file's own header is the one sent.
  std::string lst(reinterpret_cast<const char*>(&h), sizeof h);
  struct E {
    const char* item;
    int16_t qty;
    char prio;
  } entries[] = {{"12345-", 1, 0}, {"B12C34", 2, 'p'}, {"B12CD4", 1, 0}};
  for (const auto& e : entries) {
    ListEntry le{};
    std::memcpy(le.item_number, e.item, 6);
    le.quantity = e.qty;
    le.priority = e.prio;
    lst.append(reinterpret_cast<const char*>(&le), sizeof le);
  }
  spit(dir + "/1001.LST", lst);
  HandEntry he;
  std::memset(&he, ' ', sizeof he);
  he.quantity = 5;
  he.priority = 0;
  std::memcpy(he.author, "Smith", 5);
  std::memcpy(he.title, "A Hand Title", 12);
  spit(dir + "/1001.ODO", std::string(reinterpret_cast<const char*>(&he), sizeof he));
  spit(dir + "/$QOBXMIT.007", "old");

  EXPECT_EQ(com_build_transmission_files(), 1);
  EXPECT_FALSE(exists(dir + "/$QOBXMIT.007"));
  std::string want =
      "$$QOBCDROM~6.1~11/30/25~C-77~1001~PO-9~1234.50~03/04/26~o~B\r\n"
      "BILL~Town Library\r\n"
      "SHIP~Branch~~~Springfield\r\n"
      "CONTACT~Ann Reader\r\n"
      "1 K  K\r\n"
      "22T\r\n"
      "3  C\r\n4\r\n5  AAAAAAAAAAAA\r\n6\r\n"  // the new-list defaults
      "$$TITLES\r\n"
      "12345-1~1\r\n"
      "B12C347~2~P\r\n"
      "       ~1\r\n"
      "~5~~ODO~Smith~A Hand Title\r\n"
      "$$TOTALS~4~9\r\n"
      "$$QOBEND\r\n\x1a";
  EXPECT_EQ(slurp(dir + "/$QOBXMIT.001"), want);
  EXPECT_EQ(slurp(dir + "/$$$$$$$$.1"), "1\r\n\x1a");
}

TEST_F(XmitTest, EligibleListsNumberedInDirectoryOrder) {
  // Records 2, 5 and 6 are eligible and have their list files; a list whose
  // list file is missing is skipped, never sent from the directory's header
  // alone; a damaged list number never makes a file name.
  std::vector<ListHeader> lists = {list("1001", ' ', 'o', ' '), list("1002", '*', 'f', ' '),
                                   list("1003", '*', 'o', 'x'), list("1004", '*', ' ', ' '),
                                   list("1005", '*', 'o', ' '), list("1006", '*', 'f', ' '),
                                   list("../9", '*', 'o', ' '), list("1008", '*', 'o', ' ')};
  write_dir(lists);
  for (int i : {1, 4, 5}) {
    std::string number(lists[static_cast<size_t>(i)].dir.list_number, 4);
    spit(dir + "/" + number + ".LST", std::string(reinterpret_cast<const char*>(&lists[static_cast<size_t>(i)]), sizeof(ListHeader)));
  }
  EXPECT_EQ(com_build_transmission_files(), 3);
  EXPECT_EQ(com_file_count, 3);
  EXPECT_EQ(com_skipped_count, 1);
  EXPECT_EQ(slurp(dir + "/$$$$$$$$.1"), "2\r\n5\r\n6\r\n\x1a");
  std::string f1 = slurp(dir + "/$QOBXMIT.001");
  EXPECT_EQ(f1.substr(0, 26), "$$QOBCDROM~6.1~11/30/25~~1");
  EXPECT_NE(f1.find("~1002~"), std::string::npos);
  EXPECT_NE(f1.find("\r\n$$TITLES\r\n$$TOTALS~0~0\r\n$$QOBEND\r\n"), std::string::npos);
  EXPECT_NE(slurp(dir + "/$QOBXMIT.003").find("~1006~"), std::string::npos);
  EXPECT_FALSE(exists(dir + "/$QOBXMIT.004"));
  EXPECT_FALSE(exists(dir + "/1002.ODO"));  // the empty file the open made is gone
  EXPECT_FALSE(exists(dir + "/1008.LST"));  // not made from the directory's header
}

// Field values reach the receiver as plain text: a '~' in a value is a
// blank, an accented letter its plain letter, another byte a blank, so the
// fields keep their places and the line its end.
TEST_F(XmitTest, FieldValuesArePlainText) {
  ListHeader h = list("1001", '*', 'o', ' ');
  put(&h, 512, "C-77");
  put(&h, 416, "PO~9");
  put(&h, 576, "BILL~Caf\x82 Library");
  put(&h, 606, "M\x81hle \x01Road");
  put(&h, 636, "\x9c" "5 \xe0 Str.");
  put(&h, 666, "Town");
  write_dir({h});
  std::string lst(reinterpret_cast<const char*>(&h), sizeof h);
  spit(dir + "/1001.LST", lst);
  HandEntry he;
  std::memset(&he, ' ', sizeof he);
  he.quantity = 1;
  he.priority = 0;
  std::memcpy(he.author, "Bront\x89~Ann", 10);
  std::memcpy(he.title, "Na\xa7ve", 6);
  spit(dir + "/1001.ODO", std::string(reinterpret_cast<const char*>(&he), sizeof he));
  EXPECT_EQ(com_build_transmission_files(), 1);
  std::string f = slurp(dir + "/$QOBXMIT.001");
  EXPECT_NE(f.find("~1001~PO 9~~03/04/26~o"), std::string::npos) << f;
  EXPECT_NE(f.find("\r\nBILL~BILL Cafe Library~Muhle  Road~5   Str.~Town\r\n"), std::string::npos) << f;
  EXPECT_NE(f.find("\r\n~1~~ODO~Bronte Ann~Naove\r\n"), std::string::npos) << f;
  char table[] = "\x80\x87\x8e\x99\x9a\xa4\xa5\xe1\x7f\x9b~";
  com_plain_text(table, 11);
  EXPECT_STREQ(table, "CcAOUnNs   ");
}

}  // namespace

#include "programs/transmit/comm.h"

namespace {

// Marking a list as sent finds its directory record by the list number
// (another station may have compacted the directory since the build), sets
// the marks in the list file and the record, and never makes a list file
// that is missing.
TEST_F(XmitTest, MarkingFindsTheListByNumber) {
  ListHeader a = list("1001", '*', 'o', ' '), b = list("1003", '*', 'f', ' ');
  b.dir.copy_mark = '*';
  write_dir({a, b});
  spit(dir + "/1003.LST", std::string(reinterpret_cast<const char*>(&b), sizeof b) + std::string(32, 'e'));
  // List 1003 was record 3 when its file was built; it is record 2 now.
  EXPECT_EQ(com_mark_sent(3, 1003, "   A1234"), 1);
  std::string file = slurp(dir + "/1003.LST");
  std::string head = slurp(dir + "/QOBHEAD.DAT");
  ASSERT_EQ(head.size(), 3u * LST_HEADER_SIZE);
  for (const char* h : {file.data(), head.data() + 2 * LST_HEADER_SIZE}) {
    EXPECT_EQ(std::string(h + 42, 4), "1003");
    EXPECT_EQ(h[372], ' ');
    EXPECT_EQ(h[374], 'x');
    EXPECT_EQ(std::string(h + 445, 8), "   A1234");
  }
  EXPECT_EQ(head[2 * LST_HEADER_SIZE + 371], '*');  // the copy mark is the record's
  EXPECT_EQ(file.substr(LST_HEADER_SIZE), std::string(32, 'e'));
  EXPECT_EQ(head[LST_HEADER_SIZE + 374], ' ');  // the other list is untouched
  // Without its list file only the record is marked; a list that is gone
  // is reported.
  EXPECT_EQ(com_mark_sent(1, 1001, "      77"), 1);
  EXPECT_FALSE(exists(dir + "/1001.LST"));
  EXPECT_EQ(slurp(dir + "/QOBHEAD.DAT")[LST_HEADER_SIZE + 374], 'x');
  EXPECT_EQ(com_mark_sent(1, 1002, "      78"), 0);
}

}  // namespace
