/*
 * Feeds protocol words to ExecuteCommand and checks its return value, its output and the globals
 * it leaves behind. Several words act differently in console and protocol mode, so the fixture
 * resets protocol_mode and the verbosity mask around each test. Pings and input files also leave
 * state for the main loop, a queue and a command stream, which the tests empty or put back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/protocol.h"

namespace {

class XboardCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    protocol_mode = search_active = ponder_active = 0;
    verbosity_mask = kDefaultVerbosity;
  }
  void TearDown() override {
    protocol_mode = 0;
    verbosity_mask = kDefaultVerbosity;
    // Empties the ping queue, so a ping left by one test is not answered in the middle of the next
    // one's output.
    AnswerPendingPings();
  }
  // Hands back the return value instead of checking it, since some words are meant to give 0 here.
  // The output is captured in any case and copied out only when asked for.
  static int Run(const std::string& line, std::string* printed = nullptr) {
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    testing::internal::CaptureStdout();
    const int result = ExecuteCommand(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return result;
  }
  static std::string Printed(const std::string& line) {
    std::string out;
    Run(line, &out);
    return out;
  }
};

// The greeting belongs to the switch into protocol mode: once protocol_mode is 1, "xboard" and
// "winboard" are silent. The switch also narrows the verbosity mask to the default bits that lie
// within 0xf40.
TEST_F(XboardCommands, GreetingOnceAndProtocolMask) {
  EXPECT_EQ(Printed("xboard"), "\ntellicsnoalias kibitz Hello from Tamrik v23.1 ZW! (1 cpu)\n");
  EXPECT_EQ(protocol_mode, 1);
  EXPECT_EQ(verbosity_mask, kDefaultVerbosity & 0xf40);
  EXPECT_EQ(Printed("xboard"), "");
  EXPECT_EQ(Printed("winboard"), "");
}

TEST_F(XboardCommands, ProtocolVersions) {
  EXPECT_EQ(Printed("protover 1"), "");
  EXPECT_EQ(Printed("protover 4"), "ERROR, bogus xboard protocol version received.\n");
  // Cleared so that the 1 checked at the end can only come from this "protover 2".
  features_sent = 0;
  EXPECT_EQ(Printed("protover 2"),
            "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
            "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
            "feature myname=\"Tamrik-23.1 ZW\" name=1\n"
            "feature playother=1 colors=0\n"
            "feature variants=\"normal,nocastle\"\n"
            "feature done=1\n");
  EXPECT_EQ(features_sent, 1);
}

TEST_F(XboardCommands, PingsWaitForTheLoopInOrderUnlessPondering) {
  EXPECT_EQ(Printed("ping 7"), "");
  // Zero is a valid ping number and must keep its place in the queue, not be taken for an empty
  // one.
  EXPECT_EQ(Printed("ping 0"), "");
  EXPECT_EQ(Printed("ping 8"), "");
  EXPECT_NE(pending_ping, 0);
  testing::internal::CaptureStdout();
  AnswerPendingPings();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pong 7\npong 0\npong 8\n");
  EXPECT_EQ(pending_ping, 0);
  // While pondering, a ping is answered by the command itself and does not wait for
  // AnswerPendingPings.
  ponder_active = 1;
  EXPECT_EQ(Printed("ping 9"), "pong 9\n");
  ponder_active = 0;
}

TEST_F(XboardCommands, WordsThatDependOnProtocolMode) {
  std::string out;
  EXPECT_EQ(Run(".", &out), 0);
  EXPECT_EQ(Run("beep"), 0);
  // The return value and the output are independent: "bk" prints its text in console mode too, yet
  // gives 0 there and 1 in protocol mode.
  EXPECT_EQ(Run("bk", &out), 0);
  EXPECT_EQ(out, "\t\n\n");
  protocol_mode = 1;
  EXPECT_EQ(Run(".", &out), 1);
  EXPECT_EQ(out, "stat01: 0 0 0 0 0\n");
  EXPECT_EQ(Run("random"), 1);
  EXPECT_EQ(Run("bk"), 1);
  EXPECT_EQ(Printed("rejected usermove"), "ERROR.  feature usermove rejected by xboard\n");
  EXPECT_EQ(Run("accepted setboard", &out), 1);
  EXPECT_EQ(out, "");
}

TEST_F(XboardCommands, VariantsNeverStartASearch) {
  std::string out;
  EXPECT_EQ(Run("variant nocastle", &out), 1);
  EXPECT_EQ(out, "command=[variant nocastle]\n");
  EXPECT_EQ(Run("variant crazyhouse", &out), 1);
  EXPECT_EQ(out, "command=[variant crazyhouse]\nError (unsupported variant): crazyhouse\n");
}

TEST_F(XboardCommands, BatchAndInputFiles) {
  EXPECT_EQ(Printed("batch"), "usage:  batch on|off\n");
  Run("batch on");
  EXPECT_EQ(batch_mode, 1);
  Run("batch off");
  EXPECT_EQ(batch_mode, 0);
  EXPECT_EQ(Printed("input"), "usage:  input <filename>\n");
  EXPECT_EQ(Printed("input /nonexistent/commands.txt"), "file does not exist.\n");
  EXPECT_EQ(command_source, stdin);

  char name[] = "/tmp/tamrik-input-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // Only the name is needed, as the command opens the file itself.
  close(fd);
  Run(std::string("input ") + name);
  // Must stop the test on failure, because the fclose below would otherwise close stdin.
  ASSERT_NE(command_source, stdin);
  FILE* outer = command_source;
  EXPECT_EQ(Printed(std::string("input ") + name), "ERROR.  \"input\" cannot be nested; \"" + std::string(name) + "\" ignored.\n");
  EXPECT_EQ(command_source, outer);
  std::fclose(command_source);
  // The stream just closed must not stay the command source for later tests.
  SetCommandSource(stdin);
  std::remove(name);
}

}  // namespace
