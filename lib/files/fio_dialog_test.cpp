// The lock retry rule against the real file-error dialog, headless.
#include <cstdlib>

#include "lib/files/fio.h"
#include "lib/files/fio_testkit.h"
#include "lib/screen/screen_testing.h"
#include "platform/dosfile.h"

namespace {

using std::string;

// Runs a locked Open through the real dialog and reads back what the screen showed. The fixture
// removes the error hook and points QOB_SCREEN at a file, which the queued {DUMP} fills. The clock
// function, called at each retry, looks into that file and lets the lock go once the dialog is in
// it, so the next try succeeds.
string g_dump;
bool g_released;

// One second a look; the holder lets go once the dialog has been dumped.
long clock_releasing_after_dialog() {
  // The flag keeps the release to a single call, and the test checks it to prove the dialog came
  // first.
  if (!g_released && FioTest::slurp(g_dump).find("File is locked") != string::npos) {
    plat_test_release_lock();
    g_released = true;
  }
  return fio_test_clock();
}

class FioDialogTest : public FioTest {
 protected:
  void SetUp() override {
    FioTest::SetUp();
    fio_error_hook = nullptr;  // the real dialog
    g_dump = dir + "/screen.txt";
    g_released = false;
    setenv("QOB_SCREEN", g_dump.c_str(), 1);
    screen_test_reset();
  }
  void TearDown() override {
    unsetenv("QOB_SCREEN");
    FioTest::TearDown();
  }
};

TEST_F(FioDialogTest, LockedFileShowsTheRetryDialogAndGoesOnAfterEnter) {
  spit("QUEUE.TXT", "old");
  ASSERT_EQ(plat_test_hold_lock("QUEUE.TXT", 0, 1000), 0);
  fio_clock_hook = clock_releasing_after_dialog;
  plat_test_queue_script("{DUMP}{ENTER}");
  int16_t n = Open("*QUEUE.TXT", FIO_OUTPUT);
  EXPECT_TRUE(g_released);
  string screen = slurp(g_dump);
  for (const char* text : {"file error", "File:  QUEUE.TXT", "Operation:  Open",
                           "Error:  File is locked", "<ENTER> to retry, <ESC> to abort:"})
    EXPECT_NE(screen.find(text), string::npos) << text << "\n" << screen;
  Close(n);
  EXPECT_EQ(slurp("QUEUE.TXT"), "\x1a");
}

TEST_F(FioDialogTest, EscapeAtTheLockDialogEndsWithExitCode3) {
  spit("QUEUE.TXT", "old");
  ASSERT_EQ(plat_test_hold_lock("QUEUE.TXT", 0, 1000), 0);
  // The statement runs in a child process, so the hooks and keys are set inside it, while the
  // parent keeps the lock until the child has ended.
  EXPECT_EXIT(
      {
        fio_error_hook = nullptr;
        fio_clock_hook = fio_test_clock;
        screen_test_reset();
        plat_test_queue_script("{ESC}");
        Open("*QUEUE.TXT", FIO_OUTPUT);
      },
      testing::ExitedWithCode(3), "");
  plat_test_release_lock();
  EXPECT_EQ(slurp("QUEUE.TXT"), "old");  // never cut: the lock was not had
}

}  // namespace
