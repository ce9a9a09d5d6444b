// The main window driven as a user drives it, on an X server of its own: a
// first start in a fresh home folder, the licence, dropped workbooks, two-way
// and three-way runs, the outputs, the settings pane and dialog. Its result
// folders are compared with those ruvex writes for the same inputs.

#include <gtest/gtest.h>
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/App/App.h"
#include "RuvexGui/App/RuvexApplication.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/MainWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

namespace fs = std::filesystem;
using Testing::OnNextModal;
using Testing::Screenshot;
using Testing::ShowForReal;
using Testing::TempFolder;

std::string Fixture(std::string_view name) {
  return fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "main" / name).string();
}

// HOME and the XDG folders of one test: a first start with no settings.
class FreshHome {
 public:
  FreshHome() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LC_ALL", "LANGUAGE"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", (temp_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (temp_ / "home/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp_ / "home/.local/share").c_str(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    fs::create_directories(temp_ / "home");
  }
  ~FreshHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    UseCase::WorkFolders::SetRoot(std::nullopt);
  }
  std::string operator/(std::string_view name) const { return temp_ / name; }

 private:
  TempFolder temp_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What the application would have opened, from whichever thread opens it.
struct FakeOpener {
  std::mutex Lock;
  std::vector<std::string> Opened;
  void Open(const std::string& path) {
    const std::lock_guard guard(Lock);
    Opened.push_back(path);
  }
  std::size_t Count() {
    const std::lock_guard guard(Lock);
    return Opened.size();
  }
};

void Drop(QWidget& row, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& path : paths) urls << QUrl::fromLocalFile(ToQString(path));
  data.setUrls(urls);
  const QPoint at(row.width() / 2, row.height() / 2);
  ASSERT_TRUE(Testing::SendDragOver(row, data, at, Qt::CopyAction));
  Testing::SendDrop(row, data, at, Qt::CopyAction);
}

template <class T>
T* Named(QWidget& window, const char* name) {
  auto* found = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The result folders under a work root, oldest first.
std::vector<fs::path> ResultFolders(const fs::path& root) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error))
    if (entry.is_directory() && UseCase::SessionRepository::ComparisonIdOfFolderName(entry.path().filename().string()))
      folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  return folders;
}

// A result folder as the user sees it: its file names and its records, with
// the ID, the folder, the times and the origin taken out. The desktop run
// also keeps the pairing it used (which it lets the user edit): left out.
std::string Normalized(const fs::path& folder) {
  const std::string name = folder.filename().string();
  const std::string id = name.substr(name.rfind('-') + 1);
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string relative = fs::relative(entry.path(), folder).string();
    if (entry.path().filename() == "session.json" || entry.path().extension() == ".json") {
      auto record = UseCase::SessionRepository::TryRead(entry.path().string());
      if (!record) {
        lines.push_back(relative + ": unreadable");
        continue;
      }
      record->Origin.reset();
      record->SavedAtUtc = UseCase::SessionRecord::MinTime();
      record->Pairing = nullptr;
      relative += ":\n" + UseCase::SessionFile::ToText(*record);
    }
    lines.push_back(std::move(relative));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  text = std::regex_replace(
      text, std::regex(std::regex_replace(folder.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)")),
      "<folder>");
  return std::regex_replace(text, std::regex(id), "<id>");
}

// Runs ruvex on the inputs in a home folder of its own; its one result folder.
fs::path RunCli(const std::string& home, const QStringList& arguments) {
  QProcess cli;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), ToQString(home));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ToQString(home + "/.config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), ToQString(home + "/.local/share"));
  cli.setProcessEnvironment(environment);
  cli.start(QStringLiteral(RUVEX_CLI_EXE), arguments);
  EXPECT_TRUE(cli.waitForFinished(120000));
  EXPECT_LE(cli.exitCode(), 1) << cli.readAllStandardError().toStdString();
  const auto folders = ResultFolders(fs::path(home) / ".local/share" / UseCase::AppPaths::ApplicationId);
  EXPECT_EQ(folders.size(), 1u);
  return folders.empty() ? fs::path() : folders.front();
}

// The window's application object for one test; nothing of it outlives the test.
struct Started {
  App::Started Parts;
  ~Started() {
    if (auto* app = qobject_cast<RuvexApplication*>(qApp)) app->SetMainWindow(nullptr);
    if (Parts.Window) Parts.Window->close();
  }
};

bool ClickWhenEnabled(QPushButton* button) {
  if (button == nullptr) return false;
  if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 5000)) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

TEST(MainWindow, AUserJourneyFromTheLicenceToThreeWayRuns) {
  FreshHome home;
  auto* app = qobject_cast<RuvexApplication*>(qApp);
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(App::StartupLanguage(), "en");
  Localization::Loc::SetLanguage(App::StartupLanguage());
  Started started{App::Launch(*app)};
  auto& window = *started.Parts.Window;
  auto& vm = *started.Parts.ViewModel;
  EXPECT_EQ(Localization::Loc::Language(), "en");
  FakeOpener opener;
  vm.OpenFile = [&](const std::string& path) { opener.Open(path); };
  int updateChecks = 0;
  vm.RunUpdateCheckAsync = [&] {
    ++updateChecks;
    return UseCase::Updates::UpdateCheckResult{};
  };
  // The first run wrote the system language and a client id.
  const auto settingsPath = UseCase::Settings::SettingsStore::DefaultPath();
  ASSERT_EQ(settingsPath, home / "home/.config/app.ruvex.Ruvex/settings.json");
  const auto firstRun = UseCase::Settings::SettingsStore(settingsPath).Load();
  EXPECT_EQ(firstRun.AppLocale, "en");
  ASSERT_TRUE(firstRun.ClientId);
  EXPECT_EQ(firstRun.ClientId->size(), 32u);

  // 1. The licence, over the freshly shown window.
  bool consented = false;
  OnNextModal(window, [&](QWidget& consent) {
    Screenshot(consent, "main-01-consent");
    for (auto* box : consent.findChildren<QCheckBox*>())
      if (box->text() == Tr("Consent.AgreeEula")) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
    consented = ClickWhenEnabled(Testing::ButtonNamed(consent, Tr("Consent.Accept")));
  });
  ShowForReal(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return consented && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_TRUE(UseCase::Settings::SettingsStore(settingsPath).Load().AgreedEulaVersion);
  EXPECT_EQ(updateChecks, 1);
  EXPECT_EQ(window.size(), QSize(MainWindow::InitialWidth, MainWindow::InitialHeight));
  EXPECT_EQ(window.minimumWidth(), MainWindow::MinimumWidth);
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Ruvex  -  v")));
  Screenshot(window, "main-02-empty");

  // 2. Two workbooks dropped on B: B takes the first, A the second.
  const auto a = Fixture("a.xlsx"), b = Fixture("b.xlsx"), o = Fixture("origin.xlsx");
  Drop(*Named<QWidget>(window, "TargetRowB"), {b, a});
  EXPECT_EQ(Named<QLineEdit>(window, "PathBoxA")->text(), ToQString(a));
  EXPECT_EQ(Named<QLineEdit>(window, "PathBoxB")->text(), ToQString(b));
  EXPECT_EQ(Named<QComboBox>(window, "SheetListA")->currentText(), QStringLiteral("Data"));
  auto* execute = Named<QPushButton>(window, "ExecuteButton");
  EXPECT_TRUE(execute->isEnabled());
  // A typed relative path shows its error and keeps the text.
  auto* pathB = Named<QLineEdit>(window, "PathBoxB");
  pathB->setFocus();
  pathB->selectAll();
  QTest::keyClicks(pathB, QStringLiteral("b.xlsx"));
  QTest::keyClick(pathB, Qt::Key_Return);
  EXPECT_EQ(pathB->text(), QStringLiteral("b.xlsx"));
  EXPECT_EQ(pathB->toolTip(), Tr("Main.PathError.Relative"));
  EXPECT_FALSE(execute->isEnabled());
  const QImage typedError = Screenshot(window, "main-03-typed-error");
  EXPECT_GT(Testing::CountNear(typedError, Testing::AreaOf(window, *pathB), Brushes::Color("DangerBrush"), 40), 50);
  pathB->selectAll();
  QTest::keyClicks(pathB, ToQString(b));
  QTest::keyClick(pathB, Qt::Key_Return);
  EXPECT_TRUE(pathB->toolTip().isEmpty());
  const QImage targets = Screenshot(window, "main-04-targets");
  EXPECT_GT(Testing::CountNear(targets, Testing::AreaOf(window, *execute), Brushes::Color("BrandBrush")), 500);

  // 3. Compare: progress while busy, then the log in the console.
  bool sawProgress = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { sawProgress = sawProgress || Named<QProgressBar>(window, "ProgressBar")->isVisible(); });
  watch.start(5);
  QTest::mouseClick(execute, Qt::LeftButton);
  watch.stop();
  EXPECT_TRUE(sawProgress);
  EXPECT_FALSE(vm.IsBusy());
  auto* console = Named<QPlainTextEdit>(window, "ResultBox");
  EXPECT_FALSE(console->toPlainText().isEmpty());
  EXPECT_EQ(console->toPlainText(), ToQString(vm.ResultText()));
  EXPECT_FALSE(Named<QProgressBar>(window, "ProgressBar")->isVisible());
  EXPECT_TRUE(execute->isEnabled());
  const QImage result = Screenshot(window, "main-05-two-way-result");
  EXPECT_GT(Testing::CountDark(result, Testing::AreaOf(window, *console)), 500);
  // The outputs: the two copies and the report, arranged through the opener.
  ASSERT_TRUE(QTest::qWaitFor([&] { return opener.Count() >= 3; }, 20000));
  const auto workRoot = fs::path(home / "home/.local/share") / UseCase::AppPaths::ApplicationId;
  auto folders = ResultFolders(workRoot);
  ASSERT_EQ(folders.size(), 1u);
  for (const auto& path : opener.Opened) EXPECT_EQ(path.rfind(folders[0].string(), 0), 0u) << path;
  EXPECT_EQ(Normalized(folders[0]), Normalized(RunCli(home / "cli2", {ToQString(a), ToQString(b)})));

  // 4. Three-way: the origin row appears above A and B; the console keeps its height.
  const int consoleHeight = Named<QWidget>(window, "ResultRow")->height();
  QTest::mouseClick(Named<QRadioButton>(window, "ThreeWayButton"), Qt::LeftButton);
  EXPECT_TRUE(vm.IsThreeWay());
  EXPECT_TRUE(Named<QWidget>(window, "TargetRowO")->isVisible());
  EXPECT_EQ(Named<QWidget>(window, "ResultRow")->height(), consoleHeight);
  EXPECT_FALSE(execute->isEnabled());
  Drop(*Named<QWidget>(window, "TargetRowO"), {o});
  EXPECT_TRUE(execute->isEnabled());
  const QImage threeTargets = Screenshot(window, "main-06-three-way-targets");
  EXPECT_GT(Testing::CountNear(threeTargets, Testing::AreaOf(window, *Named<QWidget>(window, "TargetRowO")),
                               QColor(0x10, 0x3D, 0x25)),
            100);
  QTest::mouseClick(execute, Qt::LeftButton);
  EXPECT_FALSE(console->toPlainText().isEmpty());
  Screenshot(window, "main-07-three-way-result");
  folders = ResultFolders(workRoot);
  ASSERT_EQ(folders.size(), 2u);
  const auto threeWay = UseCase::SessionRepository::TryReadRecipe(folders[1].string());
  ASSERT_TRUE(threeWay);
  EXPECT_EQ(threeWay->Kind, UseCase::ComparisonKind::Workbook3);
  EXPECT_EQ(threeWay->Origin, "gui");
  EXPECT_EQ(Normalized(folders[1]), Normalized(RunCli(home / "cli3", {ToQString(o), ToQString(a), ToQString(b)})));

  // 5. The settings pane, then the settings dialog: the language is saved at once.
  QTest::mouseClick(Named<QToolButton>(window, "SettingsToggle"), Qt::LeftButton);
  EXPECT_TRUE(Named<QWidget>(window, "SettingsPane")->isVisible());
  EXPECT_EQ(Named<QWidget>(window, "ResultRow")->height(), consoleHeight);
  Screenshot(window, "main-08-settings-pane");
  bool changed = false;
  OnNextModal(window, [&](QWidget& dialog) {
    auto* language = dialog.findChild<QComboBox*>(QStringLiteral("LanguageList"));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->currentText(), QStringLiteral("English"));
    language->setCurrentIndex(2);
    Screenshot(dialog, "main-09-settings-dialog");
    changed = UseCase::Settings::SettingsStore(settingsPath).Load().AppLocale == "zh";
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
  });
  QTest::mouseClick(Named<QPushButton>(window, "SettingsDetailsButton"), Qt::LeftButton);
  EXPECT_TRUE(changed);
  EXPECT_EQ(vm.AppLocale(), "zh");
  // The window keeps its language until the next start.
  EXPECT_EQ(execute->text(), Tr("Main.Execute"));
  EXPECT_EQ(App::StartupLanguage(), "zh");
  // The geometry was saved, coalesced, once the window had settled.
  QTest::qWait(50);
  const auto saved = UseCase::Settings::SettingsStore(settingsPath).Load();
  EXPECT_EQ(saved.WindowWidth, window.width());
  EXPECT_EQ(saved.WindowHeight, window.height());
  Localization::Loc::SetLanguage("en");
}

// The grip makes the window (and with it the console) taller; the size is
// saved once the burst of changes is over, and restored by the next window.
TEST(MainWindow, GripResizesTheConsoleAndTheGeometryIsKept) {
  FreshHome home;
  const auto settingsPath = home / "settings.json";
  UseCase::Settings::AppSettings settings;
  settings.WorkDirBase = home / "work";
  settings.WindowWidth = 900;
  settings.WindowHeight = 640;
  settings.AgreedEulaVersion = settings.LastNoticeVersion = "9999.0.0";
  settings.CheckUpdates = false;
  UseCase::Settings::SettingsStore(settingsPath).Save(settings);
  MainViewModel vm{UseCase::Settings::SettingsStore(settingsPath)};
  {
    MainWindow window;
    window.SetDataContext(&vm);
    ShowForReal(window);
    EXPECT_EQ(window.size(), QSize(900, 640));
    auto* console = Named<QWidget>(window, "ResultRow");
    const int consoleBefore = console->height();
    auto* grip = Named<QWidget>(window, "Grip");
    const QPoint start(grip->width() / 3, grip->height() / 2);
    const auto send = [grip](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at), QPointF(grip->mapToGlobal(at)), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The grip moves down with the window's edge, so the pointer's position
    // is kept in screen terms from the press.
    const QPoint pressedAt = grip->mapToGlobal(start);
    for (int dy = 10; dy <= 60; dy += 10)
      send(QEvent::MouseMove, grip->mapFromGlobal(pressedAt + QPoint(0, dy)), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip->mapFromGlobal(pressedAt + QPoint(0, 60)), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.height() == 700; }, 5000)) << window.height();
    QTest::qWait(20);
    EXPECT_EQ(console->height(), consoleBefore + 60);
    Screenshot(window, "main-11-grip");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return UseCase::Settings::SettingsStore(settingsPath).Load().WindowHeight == 700.0; }, 5000));
    EXPECT_EQ(UseCase::Settings::SettingsStore(settingsPath).Load().WindowWidth, 900.0);
    window.close();
    vm.SetShowSettings(false);  // after closing: no more saves of the geometry
  }
  MainWindow again;
  again.SetDataContext(&vm);
  EXPECT_EQ(again.size(), QSize(900, 700));
}

// Closing the main window during a run ends the program: the run is
// cancelled, opens nothing, shows nothing and leaves no result folder,
// whether it was closed before its worker started or while comparing.
TEST(MainWindow, ClosingDuringARunOpensNothing) {
  for (const char* closeOn : {"IsBusy", "ProgressValue"}) {
    FreshHome home;
    TempFolder temp;
    UseCase::Settings::AppSettings settings;
    settings.AgreedEulaVersion = settings.LastNoticeVersion = "9999.0.0";
    settings.CheckUpdates = false;
    settings.ArrangeSideBySide = false;
    settings.WorkDirBase = temp / "work";
    UseCase::Settings::SettingsStore(temp / "settings.json").Save(settings);
    MainViewModel vm{UseCase::Settings::SettingsStore(temp / "settings.json")};
    FakeOpener opener;
    vm.OpenFile = [&](const std::string& path) { opener.Open(path); };
    MainWindow window;
    window.SetDataContext(&vm);
    ShowForReal(window);
    Drop(*Named<QWidget>(window, "TargetRowA"), {Fixture("a.xlsx"), Fixture("b.xlsx")});
    ASSERT_TRUE(vm.CanExecute());
    bool closed = false;
    const auto token = vm.SubscribeChanged([&](std::string_view property) {
      if (!closed && property == closeOn && vm.IsBusy()) {
        closed = true;
        window.close();
      }
    });
    QTest::mouseClick(Named<QPushButton>(window, "ExecuteButton"), Qt::LeftButton);
    vm.Unsubscribe(token);
    EXPECT_TRUE(closed) << closeOn;
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(vm.IsBusy());
    QTest::qWait(50);
    EXPECT_EQ(opener.Count(), 0u) << closeOn << ": " << opener.Opened.front();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << closeOn;
    EXPECT_TRUE(ResultFolders(temp / "work").empty()) << closeOn;
  }
}

// "What's new" that cannot be opened says so over the window, as any page
// that does not open, instead of reaching the crash guard.
TEST(MainWindow, WhatsNewThatCannotOpenIsAWarning) {
  FreshHome home;
  TempFolder temp;
  UseCase::Settings::AppSettings settings;
  settings.AgreedEulaVersion = settings.LastNoticeVersion = "9999.0.0";
  settings.CheckUpdates = false;
  settings.WorkDirBase = temp / "work";
  UseCase::Settings::SettingsStore(temp / "settings.json").Save(settings);
  MainViewModel vm{UseCase::Settings::SettingsStore(temp / "settings.json")};
  MainWindow window;
  window.SetDataContext(&vm);
  vm.OpenFile = [](const std::string&) { throw UseCase::ProcessStartError(ENOENT, "xdg-open"); };
  ShowForReal(window);
  const std::string notes = "https://example.org/releasenotes/v9-1-0/";
  QString warning, title;
  OnNextModal(window, [&](QWidget& notice) {
    // The warning opens inside the click, over the closed notice.
    OnNextModal(notice, [&](QWidget& dialog) {
      title = dialog.windowTitle();
      warning = dialog.findChild<QLabel*>(QStringLiteral("MessageText"))->text();
      static_cast<QDialog&>(dialog).accept();
    });
    QTest::mouseClick(notice.findChild<QPushButton*>(QStringLiteral("WhatsNewButton")), Qt::LeftButton);
  });
  QTimer::singleShot(0, &window, [&] {
    vm.ShowUpdateNoticeAsync(
        {.Outcome = UseCase::Updates::UpdateCheckOutcome::UpdateAvailable, .LatestVersion = "9.1.0", .Url = notes});
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !warning.isEmpty(); }, 10000));
  EXPECT_EQ(title, Tr("Window.Warning"));
  EXPECT_EQ(warning, ToQString(Localization::Loc::Format("Vm.OpenTargetFailed", notes)));
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
}

// A 100,000 x 20 comparison keeps the window answering: the user-interface
// thread never works for more than 100 ms between two ticks of a 10 ms timer.
// Its own processor time is measured, not the wall clock, so that a loaded
// machine that takes the processor away does not count as a block.
TEST(MainWindow, StaysResponsiveDuringALargeComparison) {
  FreshHome home;
  TempFolder temp;
  const auto a = temp / "big_a.xlsx", b = temp / "big_b.xlsx";
  QProcess generator;
  generator.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(RUVEX_GUI_TEST_DIR "/fixtures/make_large_sheet.py"), ToQString(a), ToQString(b),
                   QStringLiteral("100000"), QStringLiteral("20")});
  ASSERT_TRUE(generator.waitForFinished(120000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

  UseCase::Settings::AppSettings settings;
  settings.AgreedEulaVersion = "9999.0.0";
  settings.LastNoticeVersion = "9999.0.0";
  settings.CheckUpdates = false;
  settings.AppLocale = "en";
  settings.WorkDirBase = temp / "work";
  UseCase::Settings::SettingsStore(UseCase::Settings::SettingsStore::DefaultPath()).Save(settings);
  auto* app = qobject_cast<RuvexApplication*>(qApp);
  Started started{App::Launch(*app)};
  auto& window = *started.Parts.Window;
  auto& vm = *started.Parts.ViewModel;
  FakeOpener opener;
  vm.OpenFile = [&](const std::string& path) { opener.Open(path); };
  vm.SetArrangeSideBySide(false);
  ShowForReal(window);
  Drop(*Named<QWidget>(window, "TargetRowA"), {a, b});
  ASSERT_TRUE(vm.CanExecute());

  const auto threadCpu = [] {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  };
  std::chrono::nanoseconds longestCpu{0};
  qint64 longestWallMs = 0;
  auto lastCpu = threadCpu();
  QElapsedTimer wall;
  wall.start();
  qint64 lastWall = 0;
  int ticks = 0;
  QTimer watchdog;
  watchdog.setInterval(10);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    const auto cpu = threadCpu();
    longestCpu = std::max(longestCpu, std::chrono::duration_cast<std::chrono::nanoseconds>(cpu - lastCpu));
    lastCpu = cpu;
    longestWallMs = std::max(longestWallMs, wall.elapsed() - lastWall);
    lastWall = wall.elapsed();
    ++ticks;
  });
  watchdog.start();
  QTest::mouseClick(Named<QPushButton>(window, "ExecuteButton"), Qt::LeftButton);
  watchdog.stop();
  ASSERT_FALSE(vm.IsBusy());
  ASSERT_TRUE(vm.HasResult()) << vm.ResultText();
  Screenshot(window, "main-10-large-result");
  ::testing::Test::RecordProperty("LongestUiCpuMs", static_cast<int>(longestCpu.count() / 1000000));
  ::testing::Test::RecordProperty("LongestUiGapMs", static_cast<int>(longestWallMs));
  std::cout << "UI thread: " << ticks << " ticks, longest work " << longestCpu.count() / 1000000
            << " ms of processor time, longest gap " << longestWallMs << " ms\n";
  EXPECT_GT(ticks, 10);
  // The 100 ms promise is the product build's. AddressSanitizer makes the same
  // work about four times slower (40-50 ms on a quiet machine against 10-14 ms
  // without it, over 100 ms among eight busy test processes), so its builds
  // are held to what that slowdown allows.
#if defined(__SANITIZE_ADDRESS__)
  constexpr auto longestAllowed = std::chrono::milliseconds(400);
#else
  constexpr auto longestAllowed = std::chrono::milliseconds(100);
#endif
  EXPECT_LT(longestCpu, longestAllowed);
}

}  // namespace
}  // namespace Ruvex::Gui
