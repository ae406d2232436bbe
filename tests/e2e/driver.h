// Runs the real program in a fresh directory of its own and talks to it
// through pipes, so that an end-to-end test reads like the session it
// checks:
//
//   e2e::Session s;
//   ASSERT_TRUE(s.WaitFor("Tamrik v"));
//   s.Send("quit");
//   EXPECT_EQ(s.WaitExit(), 0);
//   EXPECT_TRUE(s.HasFile("game.001"));
//
//   auto run = e2e::RunBatch({"e4", "quit"}, e2e::Options().Args({"xboard"}));
//   EXPECT_EQ(run.status, 0);
//   EXPECT_THAT(run.out, HasSubstr("move"));
//
// The directory is the program's working directory and its log and book
// directory; HOME is its subdirectory "home"; TAMRIK_XBOARD and
// TAMRIK_TB_PATH are unset. It is removed when the session or the batch
// result goes, unless Options::keep_dir or the environment variable
// TAMRIK_E2E_KEEP is set. A program that hangs is killed when WaitExit or
// a batch run times out, and when its session goes, so a test fails
// instead of hanging; a failed test also prints the session's output.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

using Duration = std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr Duration kDefaultWait = 10s;       // WaitFor, Send
constexpr Duration kDefaultExitWait = 30s;   // WaitExit, a whole batch run

// Exit status of a run: the exit code, 128 + the signal that ended it, or
// kTimedOut when the driver had to kill it.
constexpr int kTimedOut = -1;
// Exit status of a run under Options::user when the system refused the
// switch to that user.
constexpr int kCannotSwitchUser = 125;

enum class Input {
  kPipe,      // the driver writes the program's standard input
  kDevNull,   // /dev/null: end of input at once, and not a pipe
  kClosed,    // descriptor 0 is closed
};

// What to start and how; the setters chain:
//   e2e::Options().Args({"xboard"}).File(".tamrikrc", "hash 1m\n").Env("X", "1")
struct Options {
  std::vector<std::string> args;
  // Extra environment; a value of std::nullopt removes the variable.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // Files created before the start: path relative to the directory, contents.
  std::vector<std::pair<std::string, std::string>> files;
  Input input = Input::kPipe;
  std::string binary = TAMRIK_BINARY;
  bool keep_dir = false;
  Duration timeout = kDefaultExitWait;   // RunBatch: the whole run
  // Runs the program under this user and group id (the caller must be the
  // superuser); the run's directory is handed over to that user.
  std::optional<std::pair<uid_t, gid_t>> user;

  Options& Args(std::vector<std::string> words) {
    args = std::move(words);
    return *this;
  }
  Options& Env(std::string name, std::string value) {
    env.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  Options& Unset(std::string name) {
    env.emplace_back(std::move(name), std::nullopt);
    return *this;
  }
  Options& File(std::string name, std::string contents) {
    files.emplace_back(std::move(name), std::move(contents));
    return *this;
  }
  Options& Stdin(Input mode) {
    input = mode;
    return *this;
  }
  Options& Binary(std::string path) {
    binary = std::move(path);
    return *this;
  }
  Options& User(uid_t uid, gid_t gid) {
    user.emplace(uid, gid);
    return *this;
  }
  Options& KeepDir() {
    keep_dir = true;
    return *this;
  }
  Options& Timeout(Duration limit) {
    timeout = limit;
    return *this;
  }
};

// The directory a run works in; removed when this goes unless kept.
class RunDir {
 public:
  RunDir() = default;          // no directory
  explicit RunDir(bool keep);  // a fresh one
  RunDir(RunDir&& other) noexcept;
  RunDir& operator=(RunDir&& other) noexcept;
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  ~RunDir();

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  // Contents of a file in the directory; "" when it does not exist.
  std::string File(const std::string& name) const;
  bool HasFile(const std::string& name) const;
  void Write(const std::string& name, const std::string& contents) const;
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// The result of a wait. Converts to an assertion result whose failure
// message shows what the program printed meanwhile, so
// ASSERT_TRUE(s.WaitFor("x")) explains itself.
struct Match {
  bool found = false;
  std::string seen;   // output from the read position to the end of the match, or all unread output
  std::string what;   // the text or pattern waited for
  std::string why;    // when not found: timed out, or the output ended
  explicit operator bool() const { return found; }
  operator ::testing::AssertionResult() const;
};

class Session {
 public:
  explicit Session(const Options& options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Writes line and a newline to the program's input; false when the
  // program has stopped reading (exited, or input closed or full too long).
  bool Send(std::string_view line, Duration timeout = kDefaultWait);
  // Writes bytes as they are: partial lines, several lines at once.
  bool SendRaw(std::string_view bytes, Duration timeout = kDefaultWait);
  void CloseInput();

  // Waits until standard output holds the text (or a match of the
  // ECMAScript pattern) after the read position; on success the read
  // position moves past it. Gives up early when the program's output ends.
  Match WaitFor(std::string_view text, Duration timeout = kDefaultWait);
  Match WaitForRegex(const std::string& pattern, Duration timeout = kDefaultWait);
  // Collects output for the given time (or until the output ends) and
  // returns everything unread, moving the read position to the end.
  std::string ReadFor(Duration duration);

  // Waits for the program to end and returns its status; when the time
  // runs out the program is killed and kTimedOut returned.
  int WaitExit(Duration timeout = kDefaultExitWait);
  void Kill();
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  int Status() const { return status_; }

  const std::string& Output() const { return out_; }   // all standard output so far
  const std::string& Errors() const { return err_; }   // all standard error so far
  std::string Unread() const { return out_.substr(read_position_); }

  RunDir& Dir() { return dir_; }
  std::string File(const std::string& name) const { return dir_.File(name); }
  bool HasFile(const std::string& name) const { return dir_.HasFile(name); }

 private:
  // Reads whatever output arrives before the deadline; returns after the
  // first read or at the deadline. False once both streams have ended.
  bool Pump(std::chrono::steady_clock::time_point deadline);
  void DrainAvailable();
  bool OutputEnded() const { return out_fd_ < 0 && err_fd_ < 0; }
  // Finds the wanted text in out_ from a position: true with its end.
  using Finder = std::function<bool(const std::string& text, size_t from, size_t& end)>;
  Match WaitUntil(std::string what, Duration timeout, const Finder& find);

  RunDir dir_;
  pid_t pid_ = -1;
  int in_fd_ = -1, out_fd_ = -1, err_fd_ = -1;
  int status_ = kTimedOut;
  std::string out_, err_;
  size_t read_position_ = 0;
};

struct BatchResult {
  RunDir dir;
  std::string out;
  std::string err;
  int status = kTimedOut;   // exit code, 128 + signal, or kTimedOut

  std::string File(const std::string& name) const { return dir.File(name); }
  bool HasFile(const std::string& name) const { return dir.HasFile(name); }
};

// Starts the program, writes each line and a newline to its input, closes
// the input and waits for the end (killing it after options.timeout).
// With Input::kDevNull or Input::kClosed there must be no lines.
BatchResult RunBatch(const std::vector<std::string>& lines, const Options& options = {});

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text);

// The whole contents of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Console output without the prompts the game loop prints before it reads
// a line ("White(1): ", "Black(12): "), for checking what commands print.
// The program's own move lines begin the same way and lose that part too.
std::string WithoutPrompts(const std::string& text);

}  // namespace e2e
