// The window tests show real windows on an X server of their own: an Xvfb
// started here with -displayfd (it picks a free display, so parallel test
// processes never collide), ended with the process. Listing the tests needs
// no server.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Ruvex.Localization/Loc.h"
#include "RuvexGui/App/RuvexApplication.h"

namespace {

class Xvfb {
 public:
  bool Start() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(pipeFds[0]);
      const std::string fd = std::to_string(pipeFds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (number.empty()) return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace

// Under LeakSanitizer: what system libraries keep for the life of the
// process (the D-Bus connection Qt opens, the font cache) is not ours to free.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  Xvfb xvfb;
  if (!xvfb.Start()) {
    std::fprintf(stderr, "cannot start Xvfb (scripts/setup installs it)\n");
    return 1;
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Error reports of the crash-guard tests go to a private folder, never the user's.
  char home[] = "/tmp/ruvex-gui-home-XXXXXX";
  if (::mkdtemp(home) == nullptr) return 1;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) ::setenv(name, home, 1);
  ::setenv("XDG_RUNTIME_DIR", home, 1);
  Ruvex::Localization::Loc::SetLanguage("en");
  int status = 0;
  {
    Ruvex::Gui::RuvexApplication app(argc, argv, "en");
    status = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return status;
}
