// Standard input replaced by a pipe for the tests of searches that stop on
// input: the search's poll then sees exactly what the test writes, when it
// writes it, and the end of input when the test closes the pipe.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "interface/input.h"
#include "interface/thinking_output.h"

namespace search_stdin {

class PipedStdin {
 public:
  PipedStdin() {
    saved_ = dup(STDIN_FILENO);
    int fds[2];
    if (pipe(fds) != 0) ADD_FAILURE() << "no pipe";
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    writer_ = fds[1];
    ClearInputBuffer();
    SetCommandSource(stdin);
    // The search polls and answers input through its hooks, which
    // start-up would have installed.
    InstallSearchHooks();
  }
  ~PipedStdin() {
    Join();
    Close();
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    ClearInputBuffer();
  }
  PipedStdin(const PipedStdin&) = delete;
  PipedStdin& operator=(const PipedStdin&) = delete;

  void Write(const std::string& text) const {
    if (write(writer_, text.data(), text.size()) != ssize_t(text.size())) ADD_FAILURE() << "short write";
  }
  void Close() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }
  // Writes text (or, with an empty text, closes the pipe) after a delay,
  // while the test's own thread is inside a search.
  void Later(int milliseconds, std::string text) {
    Join();
    later_ = std::thread([this, milliseconds, text] {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      if (text.empty())
        Close();
      else
        Write(text);
    });
  }
  void Join() {
    if (later_.joinable()) later_.join();
  }

 private:
  int saved_ = -1;
  int writer_ = -1;
  std::thread later_;
};

}  // namespace search_stdin
