// The sample installation started as a new user would, in a real terminal
// (tmux): the menu comes up, ESC and ENTER leave it, and the shell is back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "services/startup_testing.h"

namespace fs = std::filesystem;

namespace {

// Single quotes make the shell take the text as one literal word. An embedded quote closes the
// string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string sh_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Every tmux call is its own process; they meet through the socket name held in tmux and the
// session name qob.
class SampleInTmux : public ::testing::Test {
 protected:
  fs::path dir;
  std::string tmux;

  void SetUp() override {
    // The skip returns before tmux is set, yet TearDown still runs, so an empty tmux there means
    // no server to kill.
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    dir = test_temp_dir("qobtmux-");
    // A private socket and an empty configuration keep the user's own tmux server and settings out
    // of the test. Subcommands are appended directly, hence the trailing space.
    tmux = "tmux -L " + sh_quote("qobmenu-" + dir.filename().string()) + " -f /dev/null ";
  }
  void TearDown() override {
    if (!tmux.empty()) std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::string screen() {
    fs::path out = dir / "pane.txt";
    std::system((tmux + "capture-pane -p -t qob > " + sh_quote(out.string())).c_str());
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Polls the pane until it shows the text (at most about 30 seconds).
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::system("sleep 0.1");
    }
    return false;
  }

  // k reaches the shell unquoted so it can carry several key arguments; literal text must go
  // through sh_quote first.
  void keys(const std::string& k) { std::system((tmux + "send-keys -t qob " + k).c_str()); }
};

TEST_F(SampleInTmux, MenuAppearsAndExitReturnsToTheShell) {
  fs::path build = fs::path(QOB_BIN_DIR).parent_path();
  ASSERT_EQ(std::system((tmux + "new-session -d -s qob -x 80 -y 25 'env -u TMUX PS1=\"$ \" bash --norc --noprofile'").c_str()), 0);
  // The echoed command line shows menu-left-$? unexpanded, so menu-left-0 can only match after the
  // script has exited with status 0.
  std::string cmd = "cd " + sh_quote(QOB_SOURCE_DIR) + " && tools/sample-install.sh " +
                    sh_quote(build.string()) + " " + sh_quote((dir / "sample").string()) + "; echo menu-left-$?";
  keys(sh_quote(cmd) + " Enter");
  ASSERT_TRUE(wait_for("QOBMENU -- MARLOWIND")) << screen();
  EXPECT_TRUE(wait_for("Select titles by categories")) << screen();
  EXPECT_TRUE(wait_for("ENTER selects.")) << screen();

  keys("Escape");
  // Without the pause, Enter close behind Escape could be read as one Alt key sequence.
  std::system("sleep 0.5");
  keys("Enter");
  EXPECT_TRUE(wait_for("menu-left-0")) << screen();
  EXPECT_TRUE(fs::exists(dir / "sample" / "C" / "QOB" / "QOBDEV.DAT"));
  EXPECT_TRUE(fs::exists(dir / "sample" / "C" / "QOB" / "QOBCOLOR.DAT"));
}

}  // namespace
