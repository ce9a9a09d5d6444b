#include "Ruvex.UseCase/Platform/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.UseCase/Platform/BackgroundTask.h"
#include "Ruvex.UseCase/Platform/ExecutableSearch.h"

extern char** environ;

namespace Ruvex::UseCase {

namespace {

using Clock = ChildProcess::Clock;

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string Quoted(const std::string& item) {
  bool white = item.empty();
  Core::Text::ForEachCodePoint(item, [&](char32_t c) { white = white || IsWhiteSpace(c); });
  return white ? "\"" + item + "\"" : item;
}

// Only async-signal-safe calls between fork and exec: the parent may have threads.
[[noreturn]] void ReportAndExit(int pipeFd, int error) {
  [[maybe_unused]] auto ignored = ::write(pipeFd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

ProcessStartInfo ProcessRunner::RedirectedStartInfo(const std::optional<std::string>& workingFolder,
                                                    bool redirectInput) {
  ProcessStartInfo info;
  info.WorkingFolder = workingFolder;
  // A captured helper must never wait on the user's terminal.
  info.Input = redirectInput ? StreamMode::Pipe : StreamMode::Discard;
  info.Output = StreamMode::Pipe;
  info.Error = StreamMode::Pipe;
  return info;
}

ProcessStartInfo ProcessRunner::BuildStartInfo(const std::string& file, const std::vector<std::string>& arguments,
                                               const std::optional<std::string>& workingFolder) {
  ProcessStartInfo info = RedirectedStartInfo(workingFolder ? workingFolder : HomeFolder(), false);
  info.File = file;
  info.Arguments = arguments;
  return info;
}

ProcessOutcome ProcessRunner::Run(const std::string& file, const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds timeout, const std::optional<std::string>& workingFolder) {
  std::unique_ptr<ChildProcess> child;
  try {
    child = ChildProcess::Start(BuildStartInfo(file, arguments, workingFolder));
  } catch (const ProcessStartError& e) {
    return ProcessOutcome::NotStarted(e.what());
  }

  ProcessOutcome outcome;
  outcome.Started = true;
  if (child->WaitForExit(Clock::now() + timeout)) {
    outcome.ExitCode = child->ExitCode();
  } else {
    TryKill(*child);
    outcome.TimedOut = true;
  }
  child->DrainOutput(Clock::now() + StreamGrace);
  child->DrainError(Clock::now() + StreamGrace);
  outcome.StdOut = child->TakeOutput();
  outcome.StdErr = child->TakeError();
  return outcome;
}

std::future<ProcessOutcome> ProcessRunner::RunAsync(std::string file, std::vector<std::string> arguments,
                                                    std::chrono::milliseconds timeout,
                                                    std::optional<std::string> workingFolder) {
  return StartBackground([=] { return Run(file, arguments, timeout, workingFolder); });
}

bool ProcessRunner::TryStartDetached(const std::string& file, const std::vector<std::string>& arguments,
                                     std::string& error, int* errorNumber) {
  error.clear();
  const auto fail = [&](int number, const std::string& what) {
    error = what + ": " + std::generic_category().message(number);
    if (errorNumber != nullptr) *errorNumber = number;
    return false;
  };
  const auto path = FindExecutable(file);
  if (!path) return fail(ENOENT, file);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int report[2];
#ifdef __linux__
  if (::pipe2(report, O_CLOEXEC) != 0) {
#else
  if (::pipe(report) != 0 || ::fcntl(report[0], F_SETFD, FD_CLOEXEC) != 0 ||
      ::fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0) {
#endif
    return fail(errno, "pipe");
  }

  // Double fork: the middle process ends at once and is reaped here; the
  // program itself is adopted by init, in a session of its own.
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return fail(e, "fork");
  }
  if (middle == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0) ReportAndExit(report[1], errno);
    if (program > 0) ::_exit(0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
      ::sigaction(sig, &byDefault, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) ReportAndExit(report[1], errno);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) ::close(null);
    ::execve(path->c_str(), argv.data(), environ);
    ReportAndExit(report[1], errno);
  }

  ::close(report[1]);
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  int childError = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof childError)) return fail(childError, file);
  return true;
}

std::string ProcessRunner::FormatCommandLine(const std::string& file, const std::vector<std::string>& arguments) {
  std::string text = Quoted(file);
  for (const auto& a : arguments) text += " " + Quoted(a);
  return text;
}

}  // namespace Ruvex::UseCase
