// The terminal backend in a real terminal: tmux runs the key echo tool.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs a program without a shell and returns what it wrote to stdout.
std::string output_of(const std::vector<std::string>& args, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status) *status = st;
  return out;
}

bool have_tmux() {
  int st = 0;
  output_of({"tmux", "-V"}, &st);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

class Tmux {
 public:
  Tmux() : socket_("qob-test-" + std::to_string(getpid())) {}
  ~Tmux() { tmux({"kill-server"}); }
  std::string tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return output_of(args, nullptr);
  }
  std::string screen() { return tmux({"capture-pane", "-p", "-t", "t"}); }
  // Waits (up to ten seconds) until the pane shows text.
  bool shows(const std::string& text) {
    for (int i = 0; i < 200; i++) {
      if (screen().find(text) != std::string::npos) return true;
      struct timespec ts = {0, 50 * 1000 * 1000};
      nanosleep(&ts, nullptr);
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(Terminal, DrawsCp437AndDecodesKeysInTmux) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("QOB_CONSOLE");
  Tmux t;
  t.tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t",
          std::string(QOB_BIN_DIR) + "/plat_keyecho"});
  ASSERT_TRUE(t.shows("Key echo")) << t.screen();
  std::string s = t.screen();
  EXPECT_NE(s.find("\u2554\u2550\u2550\u2550"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2551 Key echo: press keys, q ends"), std::string::npos) << s;
  EXPECT_NE(s.find("\u255a\u2550\u2550"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2550\u2557"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2550\u255d"), std::string::npos) << s;
  struct Step {
    const char* key;
    const char* shows;
  } steps[] = {
      {"F1", "key 315"},       {"BTab", "key 271"}, {"Up", "key 328"}, {"Escape", "key 27\n"},
      {"C-c", "key 3\n"},       {"F12", "key 409"},  {"C-Left", "key 371"},
      {"BSpace", "key 8\n"},
  };
  for (const Step& st : steps) {
    t.tmux({"send-keys", "-t", "t", st.key});
    EXPECT_TRUE(t.shows(st.shows)) << st.key << "\n" << t.screen();
  }
  t.tmux({"send-keys", "-t", "t", "q"});
}

}  // namespace
