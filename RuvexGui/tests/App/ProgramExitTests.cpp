// Closing the last window ends the program, also in the middle of a long
// comparison: the real RuvexGui, started on the tests' X server with a
// 100,000 x 20 pair typed into its path boxes, has its window closed while it
// compares; the process ends soon after, having opened nothing and left no
// result folder.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <QProcess>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/MainWindow.h"
#include "RuvexGui/tests/App/ForeignWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Testing::ForeignWindow;
using Testing::TempFolder;

// The large pair of ruvex-mcp's client tests (make_big_pair.py), made once
// per machine in the temporary folder and shared with them.
fs::path BigPair() {
  const fs::path folder = fs::temp_directory_path() / "ruvex-mcp-client-pair-v1-100000x20";
  if (fs::exists(folder / "a.xlsx") && fs::exists(folder / "b.xlsx")) return folder;
  QProcess maker;
  maker.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(RUVEX_SOURCE_DIR "/ruvex-mcp/tests/client/make_big_pair.py"), ToQString(folder.string()),
               QStringLiteral("100000"), QStringLiteral("20")});
  EXPECT_TRUE(maker.waitForFinished(180000));
  EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
  return folder;
}

// The files a process holds open now, by path.
std::set<std::string> OpenFiles(pid_t pid) {
  std::set<std::string> files;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = ::opendir(folder.c_str());
  if (fds == nullptr) return files;
  while (const dirent* entry = ::readdir(fds)) {
    char target[4096];
    const auto length = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (length > 0) files.emplace(target, static_cast<std::size_t>(length));
  }
  ::closedir(fds);
  return files;
}

std::vector<fs::path> ResultFolders(const fs::path& root) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error))
    if (entry.is_directory() && UseCase::SessionRepository::ComparisonIdOfFolderName(entry.path().filename().string()))
      folders.push_back(entry.path());
  return folders;
}

bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// Where the window's controls lie, as a main window made from the same
// settings lays them out in this process.
struct Layout {
  QPoint PathA, PathB, Run, RunGround;
  QRect LogTop;  // the first lines of the log console
};

Layout LayoutOf(const std::string& settingsPath) {
  const Testing::ScopedLook english("en");
  MainViewModel vm{UseCase::Settings::SettingsStore(settingsPath)};
  MainWindow window;
  window.SetDataContext(&vm);
  Testing::ShowForReal(window);
  const auto centre = [&](const char* name) {
    auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control ? control->mapTo(&window, control->rect().center()) : QPoint();
  };
  Layout layout{centre("PathBoxA"), centre("PathBoxB"), centre("ExecuteButton"), {}};
  // Beside the button's text, inside its rounded corners.
  auto* run = window.findChild<QPushButton*>(QStringLiteral("ExecuteButton"));
  layout.RunGround = run->mapTo(&window, QPoint(7, run->height() / 2));
  auto* console = window.findChild<QWidget*>(QStringLiteral("ResultBox"));
  layout.LogTop = QRect(console->mapTo(&window, QPoint(0, 0)), QSize(console->width(), 60));
  window.close();
  UseCase::WorkFolders::SetRoot(std::nullopt);  // the view model set it for this process
  return layout;
}

TEST(RuvexGuiProgram, ClosingDuringALargeComparisonEndsTheProcessWithNothingOpenedOrLeft) {
  const fs::path pair = BigPair();
  const std::string a = (pair / "a.xlsx").string(), b = (pair / "b.xlsx").string();
  ASSERT_TRUE(fs::exists(a) && fs::exists(b));

  TempFolder temp;
  const fs::path home = temp / "home";
  const fs::path work = temp / "work";
  const std::string settingsPath = (home / ".config" / UseCase::AppPaths::ApplicationId / "settings.json").string();
  fs::create_directories(fs::path(settingsPath).parent_path());
  UseCase::Settings::AppSettings settings;
  settings.AgreedEulaVersion = settings.LastNoticeVersion = "9999.0.0";
  settings.CheckUpdates = false;
  settings.AppLocale = "en";
  settings.WorkDirBase = work.string();
  settings.WindowWidth = 900;
  settings.WindowHeight = 700;
  UseCase::Settings::SettingsStore(settingsPath).Save(settings);
  const Layout layout = LayoutOf(settingsPath);

  // What the system's own libraries keep for the life of the process is not ours to free.
  const fs::path suppressions = temp / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
  const fs::path opened = temp / "opened.log";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), ToQString(home.string()));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ToQString((home / ".config").string()));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), ToQString((home / ".local/share").string()));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), ToQString((home / ".cache").string()));
  // Files open through xdg-open, here the fake that logs each call.
  environment.insert(QStringLiteral("PATH"),
                     QStringLiteral(RUVEX_SOURCE_DIR "/Ruvex.UseCase/tests/fakes:") + environment.value("PATH"));
  environment.insert(QStringLiteral("FAKE_OPENER_LOG"), ToQString(opened.string()));
  const QString lsan = environment.value(QStringLiteral("LSAN_OPTIONS"));
  environment.insert(QStringLiteral("LSAN_OPTIONS"), (lsan.isEmpty() ? QString() : lsan + QStringLiteral(":")) +
                                                         QStringLiteral("suppressions=") +
                                                         ToQString(suppressions.string()));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setStandardOutputFile(ToQString((temp / "stdout.txt")));
  program.setStandardErrorFile(ToQString((temp / "stderr.txt")));
  program.start(QStringLiteral(RUVEX_GUI_EXE), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  const pid_t pid = static_cast<pid_t>(program.processId());
  const auto errorText = [&] {
    std::ifstream in(temp / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  struct KillAtEnd {
    QProcess& Program;
    ~KillAtEnd() {
      if (Program.state() != QProcess::NotRunning) {
        Program.kill();
        Program.waitForFinished(10000);
      }
    }
  } killAtEnd{program};

  const auto window = ForeignWindow::OfProcess(pid, 60s);
  ASSERT_NE(window, nullptr) << "no window appeared\n" << errorText();
  const QColor disabled = Brushes::Color("PrimaryDisabledBrush");
  const auto runLooksDisabled = [&] {
    const auto colour = window->PixelAt(layout.RunGround);
    return colour && Near(*colour, disabled);
  };
  const auto waitFor = [](auto condition, std::chrono::milliseconds limit, std::chrono::milliseconds step) {
    for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(step))
      if (condition()) return true;
    return condition();
  };
  ASSERT_TRUE(waitFor(runLooksDisabled, 60s, 20ms)) << "the window was never painted with Run disabled";

  // The targets as typed paths, each committed with Return. While one
  // target's sheet list is read the window takes no typing, so B is typed
  // again until Run is enabled.
  window->Click(layout.PathA);
  window->Type(a);
  window->PressReturn();
  ASSERT_TRUE(waitFor(
      [&] {
        if (!runLooksDisabled()) return true;
        window->Click(layout.PathB);
        window->SelectAll();
        window->Type(b);
        window->PressReturn();
        return false;
      },
      60s, 1s))
      << "Run never became enabled\n"
      << errorText();
  Testing::SavePicture(window->Picture(), "program-01-targets-typed");

  // The run reads both books (each held open while it is read), then
  // compares them with the books closed, logging, before its result folder
  // exists.
  const QImage logBefore = window->Picture(layout.LogTop);
  const auto clicked = Clock::now();
  window->Click(layout.Run);
  bool readA = false, readB = false;
  ASSERT_TRUE(waitFor(
      [&] {
        const auto files = OpenFiles(pid);
        readA = readA || files.contains(a);
        readB = readB || files.contains(b);
        return readA && readB && !files.contains(a) && !files.contains(b);
      },
      120s, 1ms))
      << "the run never read its books\n"
      << errorText();
  ASSERT_TRUE(waitFor([&] { return window->Picture(layout.LogTop) != logBefore; }, 60s, 10ms))
      << "the run never logged\n"
      << errorText();
  ASSERT_TRUE(ResultFolders(work).empty()) << "the run was already painting";
  Testing::SavePicture(window->Picture(), "program-02-comparing");
  const auto comparing = Clock::now();
  window->Close();
  const bool ended = program.waitForFinished(15000);
  const auto exited = Clock::now();
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::printf("comparing %lld ms after Run; the process ended %lld ms after the close\n",
              static_cast<long long>(ms(comparing - clicked)), static_cast<long long>(ms(exited - comparing)));
  ASSERT_TRUE(ended) << "still running 15 s after the close\n" << errorText();
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errorText();
  EXPECT_EQ(program.exitCode(), 0) << errorText();
  EXPECT_FALSE(fs::exists(opened)) << "the opener was called";
  EXPECT_TRUE(ResultFolders(work).empty()) << "a result folder was left";
}

}  // namespace
}  // namespace Ruvex::Gui
