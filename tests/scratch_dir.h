// A fresh directory under /tmp that a test works in: Enter makes it and
// changes into it; the way back and the removal come when it goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir() = default;
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() { Leave(); }

  // pattern ends in "XXXXXX" (mkdtemp); false when the directory cannot be
  // made or entered. Entering again first leaves the directory entered
  // before, so a test that sets up twice comes back where it started.
  bool Enter(std::string pattern) {
    Leave();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return false;
    path_ = name.data();
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return false;
    saved_cwd_ = cwd;
    std::free(cwd);
    return chdir(path_.c_str()) == 0;
  }

  void Leave() {
    if (path_.empty()) return;
    if (!saved_cwd_.empty()) {
      EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_, saved_cwd_;
};
