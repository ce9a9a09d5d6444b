/*
 * Starts a program with posix_spawn and then drives it from the caller's thread, without helper
 * threads. Waiting goes through Pump, a poll loop that gathers output and error text into buffers,
 * notices the child's exit and stops at a condition or a deadline. Writing input, reading lines,
 * waiting for exit and draining differ mainly in the condition they give it. A descriptor of -1
 * means closed throughout, and a set exit code means that the child has been reaped or can no
 * longer be waited for.
 */
#include "Ruvex.UseCase/Platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <vector>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.UseCase/Platform/ExecutableSearch.h"

extern char** environ;

namespace Ruvex::UseCase {

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

// Resetting to -1 makes a second call harmless and takes the descriptor out of later polls.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void MakePipe(int fds[2]) {
#ifdef __linux__
  // pipe2 sets close-on-exec as the pipe is made, leaving no moment in which a program started by
  // another thread could inherit the ends.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw ProcessStartError(errno, "pipe: " + Reason(errno));
#else
  if (::pipe(fds) != 0) throw ProcessStartError(errno, "pipe: " + Reason(errno));
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Gives a descriptor that poll reports as readable when the process ends. With -1, Pump falls back
// to checking every 10 ms.
int OpenPidFd([[maybe_unused]] pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

// Pipe ends of one start; whatever is not handed over is closed.
struct StartPipes {
  std::array<int, 2> input{-1, -1}, output{-1, -1}, error{-1, -1};
  ~StartPipes() {
    for (auto* p : {&input, &output, &error})
      for (int& fd : *p) CloseFd(fd);
  }
};

// Ties the init and destroy calls together, so the spawn settings are released when Start throws
// as well.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// The child reads from end 0 of a pipe or writes to end 1. The copy made by dup2 survives exec,
// while the original ends are close-on-exec.
void AddStream(posix_spawn_file_actions_t& actions, StreamMode mode, int target, const std::array<int, 2>& pipe,
               bool childReads) {
  switch (mode) {
    case StreamMode::Inherit:
      break;
    case StreamMode::Pipe:
      ::posix_spawn_file_actions_adddup2(&actions, childReads ? pipe[0] : pipe[1], target);
      break;
    case StreamMode::Discard:
      ::posix_spawn_file_actions_addopen(&actions, target, "/dev/null", childReads ? O_RDONLY : O_WRONLY, 0);
      break;
  }
}

// Blocks SIGPIPE in this thread while writing, so a closed pipe gives EPIPE
// instead of ending the whole program, and swallows the signal it raised.
class SigPipeGuard {
 public:
  SigPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was pending before the guard belongs to someone else and must not be
    // swallowed at the end.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigPipeGuard() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      int sig = 0;
      // The signal has to be consumed while still blocked; restoring the old mask first would
      // deliver it.
      sigwait(&pipe_, &sig);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_{}, old_{};
  bool wasPending_ = false;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const ProcessStartInfo& info) {
  const auto path = FindExecutable(info.File);
  if (!path) throw ProcessStartError(ENOENT, info.File + ": " + Reason(ENOENT));
  // Checked up front so that the error names the folder; a failed spawn would be reported under
  // the program's name.
  if (info.WorkingFolder) {
    struct stat st {};
    if (::stat(info.WorkingFolder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw ProcessStartError(ENOENT, *info.WorkingFolder + ": " + Reason(ENOENT));
  }

  StartPipes pipes;
  if (info.Input == StreamMode::Pipe) MakePipe(pipes.input.data());
  if (info.Output == StreamMode::Pipe) MakePipe(pipes.output.data());
  if (info.Error == StreamMode::Pipe) MakePipe(pipes.error.data());

  SpawnSetup setup;
  AddStream(setup.actions_, info.Input, STDIN_FILENO, pipes.input, true);
  AddStream(setup.actions_, info.Output, STDOUT_FILENO, pipes.output, false);
  AddStream(setup.actions_, info.Error, STDERR_FILENO, pipes.error, false);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  ::posix_spawn_file_actions_addclosefrom_np(&setup.actions_, 3);
#endif
  if (info.WorkingFolder) ::posix_spawn_file_actions_addchdir_np(&setup.actions_, info.WorkingFolder->c_str());

  // A group of its own, so that a time-out can kill everything the child started.
  sigset_t noSignals, defaults;
  // A signal mask and ignored signals are passed on through exec, so the child is given an empty
  // mask and default handling for the signals listed.
  sigemptyset(&noSignals);
  sigemptyset(&defaults);
  for (int sig :
       {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, sig);
  ::posix_spawnattr_setflags(&setup.attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(&setup.attr_, 0);
  ::posix_spawnattr_setsigmask(&setup.attr_, &noSignals);
  ::posix_spawnattr_setsigdefault(&setup.attr_, &defaults);

  std::vector<char*> argv;
  // The program sees the name the caller gave as its argv[0], not the path that the search found.
  argv.push_back(const_cast<char*>(info.File.c_str()));
  for (const auto& a : info.Arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path->c_str(), &setup.actions_, &setup.attr_, argv.data(), environ);
  if (rc != 0) throw ProcessStartError(rc, info.File + ": " + Reason(rc));

  std::unique_ptr<ChildProcess> child(new ChildProcess());
  child->pid_ = pid;
  child->pidfd_ = OpenPidFd(pid);
  // Each swap leaves -1 in `pipes`, so its destructor closes just the child's ends. This process
  // must not keep those: an open write end here would prevent the end of output from ever being
  // seen.
  std::swap(child->input_, pipes.input[1]);
  std::swap(child->output_, pipes.output[0]);
  std::swap(child->error_, pipes.error[0]);
  // Only this process's ends become non-blocking; the child's ends are separate open files and
  // keep blocking as programs expect.
  for (int fd : {child->input_, child->output_, child->error_})
    if (fd >= 0) SetNonBlocking(fd);
  return child;
}

ChildProcess::~ChildProcess() {
  CloseFd(input_);
  // The kill comes before the blocking wait, which could otherwise last as long as the child cares
  // to run.
  if (!exitCode_) {
    Kill();
    TryReap(true);
  }
  CloseFd(output_);
  CloseFd(error_);
  CloseFd(pidfd_);
}

void ChildProcess::Kill() noexcept {
  // Without a started child the negated id would address some other process or group.
  if (pid_ <= 0) return;
  // The group outlives its leader while any member lives, so its id stays ours.
  ::kill(-pid_, SIGKILL);
  // After reaping, the system may give the process id to another process, so it is signalled
  // directly only before that.
  if (!exitCode_) ::kill(pid_, SIGKILL);
}

// Without `block`, a child that is still running leaves the exit code empty. A child ended by
// signal 9 is recorded as 128 + 9 = 137.
void ChildProcess::TryReap(bool block) {
  if (exitCode_ || pid_ <= 0) return;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  } else if (r < 0) {
    exitCode_ = -1;  // reaped elsewhere (SIGCHLD ignored): ended, status unknown
  }
  // The descriptor of an ended process stays readable, so keeping it would make each later poll
  // return at once.
  if (exitCode_) CloseFd(pidfd_);
}

void ChildProcess::ReadInto(int& fd, std::string& buffer) {
  char chunk[65536];
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n > 0) {
    // Bytes past the limit are still read from the pipe, so the child is not held up; they are
    // just not stored.
    const std::size_t room = MaxCapturedBytes > buffer.size() ? MaxCapturedBytes - buffer.size() : 0;
    buffer.append(chunk, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // End of file or a real error closes the stream, which is the sign that the drain calls wait
    // for. An interruption or an empty pipe leaves it open.
    CloseFd(fd);
  }
}

template <class Done>
bool ChildProcess::Pump(Clock::time_point deadline, Done done, int extraFd, short extraEvents) {
  while (true) {
    // The condition is tested before the clock, so something already fulfilled counts even when
    // the deadline has passed.
    if (done()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;

    pollfd fds[4];
    nfds_t n = 0;
    // Closed descriptors are left out of the poll set, so the position of each one is noted per
    // round, with -1 for absent.
    int outputAt = -1, errorAt = -1, pidAt = -1, extraAt = -1;
    if (output_ >= 0) {
      outputAt = static_cast<int>(n);
      fds[n++] = {output_, POLLIN, 0};
    }
    if (error_ >= 0) {
      errorAt = static_cast<int>(n);
      fds[n++] = {error_, POLLIN, 0};
    }
    if (pidfd_ >= 0) {
      pidAt = static_cast<int>(n);
      fds[n++] = {pidfd_, POLLIN, 0};
    }
    if (extraFd >= 0) {
      extraAt = static_cast<int>(n);
      fds[n++] = {extraFd, extraEvents, 0};
    }
    if (n == 0 && exitCode_) return false;  // nothing left that could change

    // Rounded up, because a remainder of 0.4 ms cut down to 0 would make the loop spin until the
    // deadline.
    auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    // poll takes an int, so a far deadline is waited for in several rounds.
    waitMs = std::min<long long>(waitMs, INT_MAX);
    if (!exitCode_ && pidfd_ < 0) waitMs = std::min<long long>(waitMs, 10);  // no exit notice: look often
    const int r = ::poll(fds, n, static_cast<int>(waitMs));
    if (r < 0 && errno != EINTR) return false;
    const auto ready = [&](int at) { return r > 0 && at >= 0 && fds[at].revents != 0; };
    if (ready(outputAt)) ReadInto(output_, outputText_);
    if (ready(errorAt)) ReadInto(error_, errorText_);
    if (ready(pidAt) || pidfd_ < 0) TryReap(false);
    // Any event counts, including a hang-up of the child's input; the caller's next write then
    // reports the error.
    if (ready(extraAt)) return true;
  }
}

bool ChildProcess::WriteInput(std::string_view data, Clock::time_point deadline) {
  if (input_ < 0) throw std::system_error(EBADF, std::generic_category(), "child input is closed");
  SigPipeGuard guard;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = ::write(input_, data.data() + done, data.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      // The pipe is full. The condition is never true, so Pump returns true only once the input
      // has an event; meanwhile it reads the child's output, without which both sides could block
      // on full pipes.
      if (!Pump(
              deadline, [] { return false; }, input_, POLLOUT))
        return false;
      continue;
    }
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "writing to child input");
  }
  return true;
}

void ChildProcess::CloseInput() { CloseFd(input_); }

// With "a\r\nb" buffered, the first call gives "a" and keeps "b". A last line without a line end
// is still returned once the stream closes, and the call after it reports EndOfStream.
ChildProcess::LineRead ChildProcess::ReadOutputLine(std::string& line, Clock::time_point deadline) {
  if (!Pump(deadline, [&] { return output_ < 0 || outputText_.find('\n') != std::string::npos; }))
    return LineRead::TimedOut;
  const auto end = outputText_.find('\n');
  if (end == std::string::npos && outputText_.empty()) return LineRead::EndOfStream;
  std::string raw = end == std::string::npos ? std::move(outputText_) : outputText_.substr(0, end);
  // After the move the buffer's content is unspecified, so it is emptied explicitly in that case
  // too.
  outputText_.erase(0, end == std::string::npos ? outputText_.size() : end + 1);
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  line = Core::Text::SanitizeUtf8(raw);
  return LineRead::Line;
}

bool ChildProcess::WaitForExit(Clock::time_point deadline) {
  // Output is gathered during the wait, so a child with much to say can still finish. Some may
  // remain in the pipes at exit, which the drain calls collect.
  return Pump(deadline, [&] { return exitCode_.has_value(); });
}

bool ChildProcess::DrainOutput(Clock::time_point deadline) {
  // The end comes only when every holder of the write end has closed it, so a process started by
  // the child can delay it beyond the child's own exit.
  return Pump(deadline, [&] { return output_ < 0; });
}

bool ChildProcess::DrainError(Clock::time_point deadline) {
  return Pump(deadline, [&] { return error_ < 0; });
}

std::string ChildProcess::TakeOutput() {
  // Decodes only what has been read so far and empties the buffer; for the complete text, drain
  // the stream first.
  std::string text = Core::Text::SanitizeUtf8(outputText_);
  outputText_.clear();
  return text;
}

std::string ChildProcess::TakeError() {
  std::string text = Core::Text::SanitizeUtf8(errorText_);
  errorText_.clear();
  return text;
}

}  // namespace Ruvex::UseCase
