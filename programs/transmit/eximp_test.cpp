// QOBEXIMP end to end: the real program, headless, on a sample
// installation whose drive A: is a directory of the test.
#include <unistd.h>

#include "platform/dosfile.h"
#include "programs/transmit/eximp.h"
#include "programs/transmit/transmit_testing.h"

namespace {

class Eximp : public TransmitInstall {
 protected:
  fs::path disk_;
  void SetUp() override {
    TransmitInstall::SetUp();
    if (HasFatalFailure()) return;
    disk_ = root_ / "A";
    fs::create_directories(disk_);
    stand_in("QOBEDIT");
    stand_in("QOBCONV");
  }
  int eximp(const std::string& keys, const fs::path& qob) {
    fs::path saved = qob_;
    qob_ = qob;
    // Drive C: of that installation (the later setting counts).
    int rc = run("QOBEXIMP 4 AUTO 5 4", keys,
                 "QOB_DRIVE_A=" + disk_.string() + " QOB_DRIVE_C=" + qob.parent_path().string());
    qob_ = saved;
    return rc;
  }
  int eximp(const std::string& keys) { return eximp(keys, qob_); }
  fs::path on_disk(int number, const char* ext) const {
    return disk_ / (std::to_string(number) + "." + ext);
  }
  // A second installation beside the first.
  fs::path second_installation() {
    fs::path other = root_ / "B";
    std::string cmd = "QOB_SAMPLE_NO_START=1 " + std::string(QOB_SOURCE_DIR) + "/tools/sample-install.sh " +
                      std::string(QOB_BIN_DIR) + "/.. " + other.string() + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    fs::path qob = other / "C" / "QOB";
    spit(qob / "FIXED" / "QOBEDIT", "#!/bin/sh\necho \"QOBEDIT $*\" >> " + (root_ / "log.txt").string() + "\n");
    fs::permissions(qob / "FIXED" / "QOBEDIT", fs::perms::owner_all);
    return qob;
  }
  std::string export_keys(const std::string& warning = "") {
    // Menu: export; the form, complete, to its prompt: F10; the drive
    // letter as configured; the warning choice; the closing answer.
    return "{ENTER}{F10}{ENTER}" + warning + "{DUMP}{ENTER}";
  }
};

std::vector<TestList> three_lists() {
  return {TestList(1001).with_titles({{"B12C34", 2}, {"12345-", 1}}).with_hands({"HAND ONE", "HAND TWO"}).with_copy('*'),
          TestList(1002).with_titles({{"B12C35", 1}}).with_status(' ').with_xmit(' '),
          TestList(1003).with_titles({{"B12C36", 4}}).with_status('f').with_copy('*').with_bill_name("QUOTE LIBRARY")};
}

// The marked lists go to the diskette numbered on from the lists already
// there (or from 1000 after the erase choice); each .LXX is its list file
// with the export's customer block, each .OXX its hand entries.
TEST_F(Eximp, ExportNumbersOnFromTheDiskette) {
  struct Case {
    const char* name;
    std::vector<int> before;  // list files on the diskette
    std::string warning;      // keys of the warning window
    int first;                // number of the first list exported
    bool before_kept;
  } cases[] = {
      {"empty diskette", {}, "", 1001, true},
      {"add", {1003, 1010}, "{ENTER}", 1011, true},
      {"erase", {1003, 1010}, "{DOWN}{ENTER}", 1001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(disk_);
    fs::create_directories(disk_);
    for (int n : c.before) {
      spit(on_disk(n, "LXX"), std::string(4096, 'x'));
      spit(on_disk(n, "OXX"), std::string(128, 'y'));
    }
    spit(disk_ / "ABCD.LXX", "not a list");
    make_lists(three_lists());
    fs::remove(root_ / "log.txt");
    EXPECT_EQ(eximp(export_keys(c.warning)), 0);
    EXPECT_TRUE(screens().find("Export complete.") != std::string::npos) << screens();
    EXPECT_EQ(log(), "QOBEDIT 4 AUTO 5 4\n");
    // The purchase order list gives the customer block of both.
    ListHeader po = directory()[1];
    for (int k = 0; k < 2; k++) {
      int number = c.first + k, source = k == 0 ? 1001 : 1003;
      std::string got = slurp(on_disk(number, "LXX"));
      std::string want = slurp(list_file(source, "LST"));
      ASSERT_EQ(got.size(), want.size()) << number;
      std::memcpy(&want[512], reinterpret_cast<const char*>(&po) + 512, 510);
      EXPECT_EQ(got, want) << number;
      EXPECT_EQ(text(&got[42], 4), std::to_string(source));  // its own number stays
    }
    EXPECT_EQ(slurp(on_disk(c.first, "OXX")), slurp(list_file(1001, "ODO")));
    EXPECT_FALSE(fs::exists(on_disk(c.first + 1, "OXX")));
    EXPECT_FALSE(fs::exists(on_disk(c.first + 2, "LXX")));
    for (int n : c.before) {
      if (n < c.first || n > c.first + 1) {
        EXPECT_EQ(fs::exists(on_disk(n, "LXX")), c.before_kept) << n;
      }
    }
    EXPECT_FALSE(work_file(1));
    EXPECT_EQ(directory()[1].dir.copy_mark, '*');  // the marks stay
  }
}

// A changed customer block goes onto every exported list and, saved as the
// default, into record 0; a marked list without its list file uses up its
// number and is reported, so "Export complete." is not shown.
TEST_F(Eximp, ExportWithAChangedCustomerAndAMissingList) {
  std::vector<TestList> lists = three_lists();
  make_lists(lists);
  fs::remove(list_file(1001, "LST"));
  // Up from the prompt is the e-mail field.
  EXPECT_EQ(eximp("{ENTER}{UP}\"LIB@TOWN.ORG\"{F10}{ENTER}{ENTER}{DUMP}{ENTER}"), 0);
  std::string all = screens();
  EXPECT_EQ(all.find("Export complete."), std::string::npos);
  EXPECT_NE(all.find("1 list(s) exported, 1 not"), std::string::npos) << all;
  EXPECT_NE(all.find("1 without a list file"), std::string::npos) << all;
  EXPECT_FALSE(fs::exists(on_disk(1001, "LXX")));
  std::string got = slurp(on_disk(1002, "LXX"));
  ASSERT_GE(got.size(), 4096u);
  EXPECT_EQ(text(&got[922], 12), "LIB@TOWN.ORG");
  EXPECT_EQ(text(&got[576], 12), "Town Library");  // the purchase order list's block
  ListHeader master = directory()[0];
  EXPECT_EQ(text(master.customer.email, 12), "LIB@TOWN.ORG");
}

// Lists exported from one installation arrive in another under its next
// free numbers, entries and hand entries intact, marked as imported; a
// number already in use there is passed over.
TEST_F(Eximp, ImportIntoASecondInstallation) {
  make_lists(three_lists());
  ASSERT_EQ(eximp(export_keys()), 0);
  ASSERT_TRUE(fs::exists(on_disk(1002, "LXX")));

  fs::path other = second_installation();
  make_lists({TestList(1200).with_titles({{"B99999", 1}})}, other, 1234);
  spit(list_file(other, 1235, "ODO"), std::string(128, 'z'));  // a leftover file holds 1235
  fs::remove(root_ / "log.txt");
  // Menu: down to import; drive letter; proceed Y; erase N; closing answer.
  EXPECT_EQ(eximp("{DOWN}{ENTER}{ENTER}\"Y\"{ENTER}{ENTER}{DUMP}{ENTER}", other), 0);
  EXPECT_NE(screens().find("Import complete."), std::string::npos) << screens();
  std::vector<ListHeader> dir = directory(other);
  ASSERT_EQ(dir.size(), 4u);
  EXPECT_EQ(text(dir[0].dir.list_number, 4), "1237");
  int k = 0;
  for (int source : {1001, 1003}) {
    int number = 1236 + k++;
    SCOPED_TRACE(number);
    std::string got = slurp(list_file(other, number, "LST"));
    std::string sent = slurp(on_disk(1001 + (source == 1001 ? 0 : 1), "LXX"));
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_EQ(got.substr(4096), sent.substr(4096));  // the entries
    EXPECT_EQ(text(&got[42], 4), std::to_string(number));
    EXPECT_EQ(got[467], '*');
    EXPECT_EQ(bytes_of(&dir[static_cast<size_t>(k + 1)], 1), got.substr(0, 4096));
  }
  EXPECT_EQ(slurp(list_file(other, 1236, "ODO")), slurp(list_file(1001, "ODO")));
  EXPECT_EQ(slurp(list_file(other, 1235, "ODO")), std::string(128, 'z'));
  EXPECT_FALSE(fs::exists(list_file(other, 1235, "LST")));
  EXPECT_TRUE(fs::exists(on_disk(1001, "LXX")));  // erase was answered N
  EXPECT_EQ(log(), "QOBEDIT 4 AUTO 5 4\n");
}

// A damaged diskette file is named and left out (and left on the
// diskette); the good ones are taken and erased, and a good one of an older
// catalog hands the installation to list conversion afterwards.
TEST_F(Eximp, DamagedDiskFilesAreRefused) {
  make_lists({TestList(1001).with_titles({{"B12C34", 1}})});
  ListHeader h = header_of(TestList(1001).with_titles({{"B12C34", 1}}));
  std::string good = bytes_of(&h, 1) + entries_of(TestList(1001).with_titles({{"B12C34", 1}}));
  spit(on_disk(1005, "LXX"), good);
  spit(on_disk(1006, "LXX"), good + "xyz");  // not whole entries
  ListHeader bad = h;
  bad.dir.title_type = 'Z';
  spit(on_disk(1007, "LXX"), bytes_of(&bad, 1));
  bad = h;
  std::memcpy(bad.dir.catalog_id, "../..\\", 6);
  spit(on_disk(1008, "LXX"), bytes_of(&bad, 1));
  ListHeader older = h;
  std::memcpy(older.dir.catalog_id, "950101", 6);
  spit(on_disk(1009, "LXX"), bytes_of(&older, 1));
  fs::remove(root_ / "log.txt");
  // Proceed Y, erase Y; each refusal is a notice.
  EXPECT_EQ(eximp("{DOWN}{ENTER}{ENTER}\"Y\"{ENTER}\"Y\"{ENTER}{DUMP}{ENTER}{DUMP}{ENTER}{DUMP}{ENTER}{DUMP}{ENTER}"),
            0);
  std::string all = screens();
  for (int n : {1006, 1007, 1008})
    EXPECT_NE(all.find("A:\\" + std::to_string(n) + ".LXX is damaged and was not imported"), std::string::npos)
        << n << all;
  std::vector<ListHeader> dir = directory();
  ASSERT_EQ(dir.size(), 4u);
  EXPECT_EQ(text(dir[2].dir.list_number, 4), "1002");
  EXPECT_EQ(text(dir[3].dir.list_number, 4), "1003");
  std::vector<std::string> ids = {text(dir[2].dir.catalog_id, 6), text(dir[3].dir.catalog_id, 6)};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"950101", cat_catalog_id}));
  EXPECT_EQ(log(), "QOBCONV 4 3 32 DO_CONVERT 950101 PARTIAL_ONLY\n");
  EXPECT_FALSE(fs::exists(on_disk(1005, "LXX")));
  EXPECT_FALSE(fs::exists(on_disk(1009, "LXX")));
  for (int n : {1006, 1007, 1008}) EXPECT_TRUE(fs::exists(on_disk(n, "LXX"))) << n;
  EXPECT_FALSE(fs::exists(list_file(1004, "LST")));
}

// A diskette without lists, or ESC at the drive letter, leaves the user in
// the menu; ESC there goes back to the list manager.
TEST_F(Eximp, ImportThatDoesNotStartStaysInTheMenu) {
  make_lists(three_lists());
  std::string before = slurp(qob_ / "FILES" / "QOBHEAD.DAT");
  EXPECT_EQ(eximp("{DOWN}{ENTER}{ENTER}{DUMP}{ENTER}{DUMP}{ENTER}{ESC}{DUMP}{ESC}"), 0);
  std::string all = screens();
  size_t notice = all.find("no lists found on import diskette");
  ASSERT_NE(notice, std::string::npos) << all;
  // Both times the menu is back: its dumps follow the notice and the ESC.
  size_t menu = all.find("  Import list(s) from diskette", notice);
  ASSERT_NE(menu, std::string::npos) << all;
  EXPECT_NE(all.find("  Import list(s) from diskette", all.find("=== QOBEXIMP", menu + 1)), std::string::npos)
      << all;
  EXPECT_EQ(log(), "QOBEDIT 4 AUTO 5 4\n");
  EXPECT_EQ(slurp(qob_ / "FILES" / "QOBHEAD.DAT"), before);
  EXPECT_FALSE(work_file(1));
}

// A full diskette and a write-protected one end the export in the file
// error dialogs; nothing half written is left.
TEST_F(Eximp, FullAndWriteProtectedDiskettes) {
  make_lists(three_lists());
  fs::create_symlink("/dev/full", on_disk(1001, "OXX"));
  EXPECT_EQ(eximp(export_keys() + "{ENTER}"), 3);
  EXPECT_NE(screens().find("Insufficient disk space"), std::string::npos) << screens();
  EXPECT_FALSE(fs::exists(on_disk(1002, "LXX")));

  fs::remove(on_disk(1001, "OXX"));
  fs::remove(on_disk(1001, "LXX"));
  if (plat_test_readonly_dir(disk_.c_str()) != 0) GTEST_SKIP() << "no read-only medium here";
  fs::remove(root_ / "screen.txt");
  int rc = eximp("{ENTER}{F10}{ENTER}{DUMP}{ESC}{ENTER}{ENTER}");
  plat_test_restore_dir(disk_.c_str());
  EXPECT_EQ(rc, 3);
  EXPECT_NE(screens().find("write-protected"), std::string::npos) << screens();
  EXPECT_FALSE(fs::exists(on_disk(1001, "LXX")));
}

TEST(EximpChecks, DiskFileNames) {
  struct Name {
    const char* name;
    int32_t number;
  } names[] = {{"1003.LXX", 1003}, {"9999.LXX", 9999}, {"0123.LXX", 0}, {"ABCD.LXX", 0},
               {"12345.LXX", 0}, {"123.LXX", 0}};
  for (const Name& n : names) EXPECT_EQ(xfr_disk_number(n.name), n.number) << n.name;
}

}  // namespace

namespace {

// F9 in the list manager's edit mode starts QOBEXIMP, which exports the
// marked lists and hands back to the manager.
TEST_F(Eximp, FromTheListManager) {
  fs::copy_file(fs::path(QOB_BIN_DIR) / "QOBEDIT", qob_ / "FIXED" / "QOBEDIT",
                fs::copy_options::overwrite_existing);
  make_lists(three_lists());
  EXPECT_EQ(run("QOBEDIT 4 3", "{F9}" + export_keys() + "{DUMP}", "QOB_DRIVE_A=" + disk_.string()), 99);
  EXPECT_TRUE(fs::exists(on_disk(1001, "LXX")));
  EXPECT_TRUE(fs::exists(on_disk(1002, "LXX")));
  std::string all = screens();
  EXPECT_NE(all.find("exec C:\\QOB\\FIXED\\QOBEXIMP 4 AUTO"), std::string::npos) << all;
  EXPECT_NE(all.find("Export complete."), std::string::npos);
  EXPECT_NE(all.find("exec C:\\QOB\\FIXED\\QOBEDIT 4 AUTO"), std::string::npos) << all;
}

}  // namespace
