/*
 * Runs the program under test as a child process in a scratch directory of its own and lets a test
 * talk to it through pipes. A Session writes the requested files, forks and executes the program,
 * then gathers both output streams in memory while it sends input or waits. The waits search that
 * memory from a shared read position, which a match moves forward. RunBatch wraps one whole run:
 * send the lines, close the input, wait for the exit, then hand output and directory to the
 * result. RunDir owns the directory and removes it at the end unless it is to be kept.
 */
#include "e2e/driver.h"

// GCC 12 reports a false "may be used uninitialized" inside <regex> when
// optimising with the sanitizers on (its bug 105562).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down and never goes negative, so a deadline already past gives poll a timeout of 0: a
// check without a wait. The cap of 1000000 keeps the value within int; callers loop, so a poll
// that returns early costs nothing.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::clamp<long long>(left, 0, 1000000));
}

// The end of a long text, enough to see where a session stood.
std::string Tail(const std::string& text, size_t limit = 4000) {
  if (text.size() <= limit) return text;
  // 5000 bytes at the default limit give "[... 1000 bytes ...]" and the last 4000.
  return "[... " + std::to_string(text.size() - limit) + " bytes ...]" + text.substr(text.size() - limit);
}

// Descriptors 0..2 may be free in the test process (CI runs it without
// standard input); a pipe there would be overwritten by the child's dup2.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

// Close-on-exec matters for the end of input: the child inherits a copy of the parent's write end,
// and if that survived execve the program would hold its own input open and never see it end. The
// copies dup2 makes on 0..2 do not carry the flag, so those stay open.
bool MakePipe(int& read_end, int& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end = AboveStandardStreams(fds[0]);
  write_end = AboveStandardStreams(fds[1]);
  return read_end >= 0 && write_end >= 0;
}

// DrainAvailable reads until EAGAIN, so a blocking descriptor would hang it.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writing to a program that has exited must fail the write, not end the
// test process.
void IgnoreBrokenPipes() {
  static const bool done = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

// A setting without a value removes the variable from the program's environment. Entries of
// options.env come after the defaults and so replace them. Inherited variables are copied only
// when their name, the text before the first '=', is not among the settings; thus no name that is
// set here appears twice.
std::vector<std::string> ProgramEnvironment(const RunDir& dir, const Options& options) {
  std::map<std::string, std::optional<std::string>> settings = {
      {"HOME", dir.PathOf("home")},
      {"TAMRIK_LOG_PATH", dir.path()},
      {"TAMRIK_BOOK_PATH", dir.path()},
      {"TAMRIK_XBOARD", std::nullopt},
      {"TAMRIK_TB_PATH", std::nullopt},
  };
  for (const auto& [name, value] : options.env) settings[name] = value;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; entry++) {
    const std::string text = *entry;
    if (!settings.count(text.substr(0, text.find('=')))) environment.push_back(text);
  }
  for (const auto& [name, value] : settings) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

// Gives the directory and everything in it to the user a run goes under,
// so that the program can write its log and game files there.
bool HandOver(const std::string& dir, std::pair<uid_t, gid_t> user) {
  // Stops at the first failure. lchown changes a symbolic link itself and not the file it points
  // to, which may lie outside the directory.
  std::error_code error;
  bool handed = chown(dir.c_str(), user.first, user.second) == 0;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       handed && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    handed = lchown(it->path().c_str(), user.first, user.second) == 0;
  if (!handed || error) ADD_FAILURE() << "cannot hand " << dir << " over to user " << user.first << ": " << strerror(errno);
  return handed && !error;
}

}  // namespace

// ---------------------------------------------------------------- RunDir

RunDir::RunDir(bool keep) : keep_(keep || getenv("TAMRIK_E2E_KEEP")) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamrik-e2e-XXXXXX";
  // mkdtemp writes the final name into the pattern in place. On failure path_ stays empty, which
  // stands for "no directory" in the destructor and in Session.
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a directory from " << pattern << ": " << strerror(errno);
    return;
  }
  path_ = pattern;
  std::filesystem::create_directory(PathOf("home"));
}

// The source is cleared explicitly because a moved-from string has no specified value; a path left
// there would make two objects remove the same directory.
RunDir::RunDir(RunDir&& other) noexcept : path_(std::move(other.path_)), keep_(other.keep_) {
  other.path_.clear();
}

RunDir& RunDir::operator=(RunDir&& other) noexcept {
  if (this != &other) {
    // The old directory moves into a local, whose destructor removes or keeps it by its own keep_
    // flag when this block ends.
    RunDir old(std::move(*this));
    path_ = std::move(other.path_);
    keep_ = other.keep_;
    other.path_.clear();
  }
  return *this;
}

RunDir::~RunDir() {
  if (path_.empty()) return;
  if (keep_) {
    fprintf(stderr, "e2e: kept %s\n", path_.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A missing file reads as an empty string, just as an empty one does; HasFile tells them apart.
std::string RunDir::File(const std::string& name) const { return ReadFile(PathOf(name)); }

bool RunDir::HasFile(const std::string& name) const {
  std::error_code ignored;
  return std::filesystem::exists(PathOf(name), ignored);
}

void RunDir::Write(const std::string& name, const std::string& contents) const {
  const std::filesystem::path path = PathOf(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

// ---------------------------------------------------------------- Match

Match::operator ::testing::AssertionResult() const {
  // The success text is needed too: gtest prints it when an EXPECT_FALSE meets a match.
  if (found) return ::testing::AssertionSuccess() << "saw " << what << " after:\n" << Tail(seen);
  return ::testing::AssertionFailure() << "did not see " << what << " (" << why << "); unread output:\n"
                                       << Tail(seen);
}

// ---------------------------------------------------------------- Session

Session::Session(const Options& options) : dir_(options.keep_dir) {
  if (dir_.path().empty()) return;
  for (const auto& [name, contents] : options.files) dir_.Write(name, contents);
  if (options.user && !HandOver(dir_.path(), *options.user)) return;
  IgnoreBrokenPipes();

  std::vector<std::string> arguments = {options.binary};
  arguments.insert(arguments.end(), options.args.begin(), options.args.end());
  // The pointers refer to the strings' own buffers, so the vector must be complete before they are
  // taken and must not change until execve. Both arrays are built before the fork because the
  // child may not allocate memory.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = ProgramEnvironment(dir_, options);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  int child_in = -1, child_out = -1, child_err = -1;
  bool ready = MakePipe(out_fd_, child_out) && MakePipe(err_fd_, child_err);
  if (options.input == Input::kPipe) {
    ready = ready && MakePipe(child_in, in_fd_);
  } else if (options.input == Input::kDevNull) {
    child_in = AboveStandardStreams(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ready = ready && child_in >= 0;
  }
  if (!ready) {
    ADD_FAILURE() << "cannot make the pipes: " << strerror(errno);
    CloseFd(child_in), CloseFd(child_out), CloseFd(child_err);
    CloseFd(in_fd_), CloseFd(out_fd_), CloseFd(err_fd_);
    return;
  }

  const std::string& dir = dir_.path();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    setpgid(0, 0);
    signal(SIGPIPE, SIG_DFL);
    if (options.user) {
      const auto [uid, gid] = *options.user;
      // Groups first, user last: once setuid has given up root, the other two calls would be
      // refused.
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
        const char message[] = "e2e: cannot switch to the requested user\n";
        ssize_t ignored = write(2, message, sizeof message - 1);
        (void)ignored;
        _exit(kCannotSwitchUser);
      }
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.input == Input::kClosed)
      close(0);
    else
      dup2(child_in, 0);
    dup2(child_out, 1);
    dup2(child_err, 2);
    // execve returns only on failure. _exit then skips the exit handlers and stdio buffers copied
    // from the test process, which would otherwise run or be flushed twice.
    execve(argv[0], argv.data(), envp.data());
    const char message[] = "e2e: cannot run the program\n";
    ssize_t ignored = write(2, message, sizeof message - 1);
    (void)ignored;
    _exit(127);
  }
  // The parent must drop its copies of the child's ends; while it held a write end of the output
  // pipes, reading them would never report the end.
  CloseFd(child_in), CloseFd(child_out), CloseFd(child_err);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << strerror(errno);
    CloseFd(in_fd_), CloseFd(out_fd_), CloseFd(err_fd_);
    return;
  }
  setpgid(pid, pid);  // either side may get there first
  pid_ = pid;
  // Only the parent's ends change. The two ends of a pipe have separate status flags, so the
  // program still sees ordinary blocking streams.
  for (int fd : {in_fd_, out_fd_, err_fd_}) {
    if (fd >= 0) SetNonBlocking(fd);
  }
}

Session::~Session() {
  // The kill comes first so that the last output is still drained before the descriptors close.
  // After RunBatch has moved the directory out, its path is empty here and nothing is printed.
  if (Running()) Kill();
  CloseFd(in_fd_), CloseFd(out_fd_), CloseFd(err_fd_);
  if (::testing::Test::HasFailure() && !dir_.path().empty()) {
    fprintf(stderr, "--- e2e session in %s ---\n--- standard output ---\n%s\n--- standard error ---\n%s\n---\n",
            dir_.path().c_str(), Tail(out_).c_str(), Tail(err_).c_str());
  }
}

void Session::DrainAvailable() {
  for (int* fd : {&out_fd_, &err_fd_}) {
    std::string& into = fd == &out_fd_ ? out_ : err_;
    char buffer[65536];
    while (*fd >= 0) {
      const ssize_t got = read(*fd, buffer, sizeof buffer);
      if (got > 0) {
        into.append(buffer, size_t(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        CloseFd(*fd);
      } else if (errno == EAGAIN) {
        break;
      }
    }
  }
}

// Waits once, until output arrives or the deadline passes. True means only that a stream is still
// open, not that anything was read, so callers loop and check their own condition.
bool Session::Pump(Clock::time_point deadline) {
  if (OutputEnded()) return false;
  pollfd fds[2];
  int count = 0;
  for (int fd : {out_fd_, err_fd_}) {
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  if (poll(fds, nfds_t(count), MillisecondsUntil(deadline)) > 0) DrainAvailable();
  return !OutputEnded();
}

bool Session::SendRaw(std::string_view bytes, Duration timeout) {
  if (in_fd_ < 0) return false;
  const auto deadline = Clock::now() + timeout;
  size_t written = 0;
  // The pipe may take only part of the bytes, so the loop goes on from what was written. A closed
  // output stream is passed to poll as -1, which poll ignores.
  while (written < bytes.size()) {
    const ssize_t n = write(in_fd_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;  // EPIPE: the program is gone
    if (Clock::now() >= deadline) return false;
    // The program is not reading; keep its output flowing meanwhile so it
    // cannot block on a full output pipe while we block on its input.
    pollfd fds[3] = {{in_fd_, POLLOUT, 0}, {out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (poll(fds, 3, std::min(MillisecondsUntil(deadline), 50)) > 0) DrainAvailable();
  }
  return true;
}

bool Session::Send(std::string_view line, Duration timeout) {
  std::string text(line);
  text += '\n';
  return SendRaw(text, timeout);
}

void Session::CloseInput() { CloseFd(in_fd_); }

// Searches before it checks for the end or the deadline, so text that has already arrived matches
// even with a timeout of 0, and the last bytes of a finished program are still searched. A failed
// wait leaves read_position_ alone, so a later wait can find the same text. With "ab move e5\ncd"
// unread, waiting for "move e5\n" finds it at 3, ends at 11 and leaves "cd".
Match Session::WaitUntil(std::string what, Duration timeout, const Finder& find) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    size_t end = 0;
    if (find(out_, read_position_, end)) {
      Match match{true, out_.substr(read_position_, end - read_position_), what, ""};
      read_position_ = end;
      return match;
    }
    if (OutputEnded() || Clock::now() >= deadline) break;
    Pump(deadline);
  }
  std::string why = OutputEnded() ? "the output ended" : "timed out after " + std::to_string(timeout.count()) + " ms";
  return Match{false, Unread(), what, why};
}

Match Session::WaitFor(std::string_view text, Duration timeout) {
  const std::string wanted(text);
  return WaitUntil("\"" + wanted + "\"", timeout, [&](const std::string& out, size_t from, size_t& end) {
    const size_t at = out.find(wanted, from);
    if (at == std::string::npos) return false;
    end = at + wanted.size();
    return true;
  });
}

// The search sees only unread text, so "^" matches at the read position even in the middle of a
// line. It runs again on each arrival, and a pattern with an open end such as "[0-9]+" may match
// half a number; end it with the character that must follow.
Match Session::WaitForRegex(const std::string& pattern, Duration timeout) {
  const std::regex wanted(pattern);
  return WaitUntil("/" + pattern + "/", timeout, [&](const std::string& out, size_t from, size_t& end) {
    std::smatch found;
    if (!std::regex_search(out.cbegin() + std::ptrdiff_t(from), out.cend(), found, wanted)) return false;
    end = from + size_t(found.position(0) + found.length(0));
    return true;
  });
}

std::string Session::ReadFor(Duration duration) {
  const auto deadline = Clock::now() + duration;
  // Pump returns as soon as something arrives, hence the loop to fill the whole duration; it stops
  // early only when both streams have ended.
  while (Clock::now() < deadline && Pump(deadline)) {
  }
  std::string unread = Unread();
  read_position_ = out_.size();
  return unread;
}

// Reading goes on while it waits, so the program cannot block on a full output pipe and fail to
// exit. A death by signal reports 128 plus its number, for example 139 for signal 11. Later calls
// return the stored status, as the process has been reaped.
int Session::WaitExit(Duration timeout) {
  if (!Running()) return status_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int raw;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      pid_ = -1;
      break;
    }
    if (Clock::now() >= deadline) {
      Kill();
      // Set after Kill, which stores its own status of 137.
      status_ = kTimedOut;
      return status_;
    }
    const auto step = std::min(deadline, Clock::now() + 20ms);
    // Pump returns at once when the program has closed its output but still runs; the short sleep
    // keeps this loop from spinning.
    if (!Pump(step)) std::this_thread::sleep_for(std::min(Duration(5), timeout));
  }
  // Whatever the program wrote before it ended is still in the pipes; a
  // child it left behind may hold them open, so this wait is bounded.
  const auto drain_deadline = Clock::now() + 1s;
  while (Clock::now() < drain_deadline && Pump(drain_deadline)) {
  }
  return status_;
}

void Session::Kill() {
  if (!Running()) return;
  // The negative number reaches the whole process group, including shell commands the program
  // started; the second call covers a child that has no group of its own.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int raw;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  status_ = 128 + SIGKILL;
  pid_ = -1;
  DrainAvailable();
}

// ---------------------------------------------------------------- batch

BatchResult RunBatch(const std::vector<std::string>& lines, const Options& options) {
  if (options.input != Input::kPipe && !lines.empty())
    ADD_FAILURE() << "input lines given with the program's input not a pipe";
  const auto start = Clock::now();
  Session session(options);
  if (options.input == Input::kPipe) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    session.SendRaw(text, options.timeout);  // a program that stops reading early is fine
    session.CloseInput();
  }
  // Sending and waiting share one timeout: with 60 s allowed and 2 s spent on the input, 58 s
  // remain for the exit.
  const auto used = std::chrono::duration_cast<Duration>(Clock::now() - start);
  BatchResult result;
  result.status = session.WaitExit(std::max(Duration(0), options.timeout - used));
  result.out = session.Output();
  result.err = session.Errors();
  // Moved out so that the files outlive the session, whose destructor would otherwise remove them.
  result.dir = std::move(session.Dir());
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "a\n\nb\n" gives "a", "" and "b": empty lines count, but a final newline adds none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Prompts end without a newline, so output follows them on the same line: "White(1): total
// moves=20" becomes "total moves=20". They are removed wherever they stand, not only at the start
// of a line.
std::string WithoutPrompts(const std::string& text) {
  static const std::regex prompt("(White|Black)\\([0-9]+\\): ");
  return std::regex_replace(text, prompt, "");
}

}  // namespace e2e
