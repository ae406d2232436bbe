#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interface/input.h"

namespace {

// A command file holding the given bytes, made the command source.
FILE* SourceWith(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  SetCommandSource(file);
  return file;
}

std::string Take(int* result = nullptr) {
  static char line[kInputBufferSize];
  const int got = TakeBufferedLine(1, line);
  if (result) *result = got;
  return line;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearInputBuffer();
    SetCommandSource(stdin);
  }
};

TEST_F(InputTest, LinesArriveInOrderWithTheirCarriageReturnBlanked) {
  SourceWith("first\nsecond\r\nthird\r\r\n");
  EXPECT_EQ(Take(), "first");
  EXPECT_EQ(Take(), "second ");
  EXPECT_EQ(Take(), "third \r");
  int result = 0;
  EXPECT_EQ(Take(&result), "");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(input_end_was_stdin, 0);
  EXPECT_EQ(command_source, stdin);
}

TEST_F(InputTest, LastLineWithoutNewlineIsDeliveredThenTheEnd) {
  SourceWith("one\nlast words");
  EXPECT_EQ(Take(), "one");
  int result = 0;
  EXPECT_EQ(Take(&result), "last words");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Take(&result), "");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(input_end_was_stdin, 0);
}

TEST_F(InputTest, OverlongLineIsCutNotLostAndNeverOverruns) {
  const std::string long_line(5000, 'x');
  SourceWith(long_line + "\nafter\n");
  const std::string first = Take();
  EXPECT_EQ(first.size(), size_t(kInputBufferSize - 1));
  EXPECT_EQ(Take(), std::string(5000 - (kInputBufferSize - 1), 'x'));
  EXPECT_EQ(Take(), "after");
}

TEST_F(InputTest, NoLineYetWithoutWaitingFromAPipedConsole) {
  // Piped console input is never polled: no line, and nothing is read.
  static char line[kInputBufferSize];
  EXPECT_EQ(InputAvailable(), 0);
  EXPECT_EQ(TakeBufferedLine(0, line), 0);
  EXPECT_STREQ(line, "");
}

// Standard input replaced by a pipe whose bytes are written beforehand.
class TypedAheadTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    saved_stdin_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    write_end_ = fds[1];
  }
  void TearDown() override {
    if (write_end_ >= 0) close(write_end_);
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    ClearInputBuffer();
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(write_end_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void EndTyping() {
    close(write_end_);
    write_end_ = -1;
  }
  int saved_stdin_ = -1;
  int write_end_ = -1;
};

// Console lines typed behind the line that starts a command file wait
// until the file is done; they come next, every one of them, even when
// the file's unterminated last line leaves little room in the buffer.
TEST_F(TypedAheadTest, ConsoleLinesWaitForTheCommandFileAndAreAllKept) {
  std::vector<std::string> typed;
  std::string bytes = "input cmds\n";
  for (int i = 0; i < 30; i++) {
    typed.push_back("typed line " + std::to_string(i) + " " + std::string(80, char('a' + i % 26)));
    bytes += typed.back() + "\n";
  }
  Type(bytes);
  EndTyping();
  EXPECT_EQ(Take(), "input cmds");
  const std::string last(3000, 'z');
  SourceWith("from the file\n" + last);
  EXPECT_EQ(Take(), "from the file");
  EXPECT_EQ(Take(), last);
  int result = 0;
  std::vector<std::string> got;
  for (std::string line = Take(&result); result != -1 || !input_end_was_stdin; line = Take(&result))
    if (result == 1) got.push_back(line);
  EXPECT_EQ(got, typed);
}

}  // namespace
