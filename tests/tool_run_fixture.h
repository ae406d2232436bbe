// For the tools that search a file of positions or games: block 0 is a
// block of the test's own with small hash tables, batch mode is on, one
// thread searches, and the test writes its files into a temporary
// directory that goes with the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "interface/clock.h"
#include "commands/command.h"
#include "interface/input.h"
#include "base/messages.h"
#include "search/threads.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

class ToolRunFixture : public ::testing::Test {
 protected:
  // prefix names the temporary directory; the process id makes it unique.
  explicit ToolRunFixture(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    testing_board::BuildTablesOnce();
    AllocateCommandWords();
    saved_block_ = search_blocks[0];
    search_blocks[0] = block_.get();
    batch_mode = 1;
    thread_limit = 0;
    verbosity_mask = kDefaultVerbosity;
    dir_ = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    search_blocks[0] = saved_block_;
    batch_mode = 0;
    verbosity_mask = kDefaultVerbosity;
    fixed_move_time = depth_limit = 0;
    std::filesystem::remove_all(dir_);
  }

  testing_board::BlockPtr block_ = testing_board::NewBlock();
  search_harness::HashTablesForTest tables_;
  SearchBlock* saved_block_ = nullptr;
  std::filesystem::path dir_;

 private:
  std::string prefix_;
};
