// A log directory of its own for the tests of the message printer, the
// log and the game-history files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interface/game_history.h"
#include "base/messages.h"
#include "interface/startup.h"

namespace testing_logs {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFileOfSize(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(size, 'x');
}

// A log directory of its own, with the printer's globals as start-up
// leaves them; everything is put back afterwards.
class LogDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tamrik-logs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    saved_dir_ = log_dir;
    snprintf(log_dir, kPathSize, "%s", dir_.c_str());
    log_number = 0;
    verbosity_mask = kDefaultVerbosity;
    message_log = nullptr;
    game_record_file = nullptr;
    ClearGameRecord();
  }
  void TearDown() override {
    CloseGameFiles();
    snprintf(log_dir, kPathSize, "%s", saved_dir_.c_str());
    log_number = 0;
    verbosity_mask = kDefaultVerbosity;
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void MakeLogs(int first, int last, std::size_t size) const {
    for (int n = first; n <= last; n++) {
      char name[32];
      snprintf(name, sizeof name, "log.%03d", n);
      WriteFileOfSize(Path(name), size);
    }
  }

  std::string dir_;
  std::string saved_dir_;
};

}  // namespace testing_logs
