#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
