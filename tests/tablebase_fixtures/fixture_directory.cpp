/*
 * Creates temporary directories under /tmp and deletes them when the process that made them exits.
 * FixtureDirectory gets a directory from NewTempDirectory, fills it through WriteTestTable and
 * remembers it, so later calls with the same arguments reuse it. A failed creation or write aborts
 * the process.
 */
#include "tests/tablebase_fixtures/fixture_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "tests/tablebase_fixtures/table_files_out.h"

namespace tb_fixtures {

namespace {

// Removes the process's directories when it ends; a forked child (a
// death test) leaves its parent's alone.
struct Made {
  std::mutex mutex;
  std::vector<std::string> directories;
  pid_t owner = getpid();
  ~Made() {
    if (getpid() != owner) return;
    std::error_code ignored;
    for (const std::string& directory : directories) std::filesystem::remove_all(directory, ignored);
  }
};

Made& MadeDirectories() {
  static Made made;
  return made;
}

}  // namespace

std::string NewTempDirectory(const char* tag) {
  std::string pattern = std::string("/tmp/tamrik_") + tag + "_XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) std::abort();
  Made& made = MadeDirectories();
  std::lock_guard<std::mutex> hold(made.mutex);
  made.directories.push_back(pattern);
  return pattern;
}

const std::string& FixtureDirectory(const std::vector<std::string>& tables, bool compressed) {
  static std::mutex mutex;
  // The key keeps the list's order, so the same tables in another order get a directory of their
  // own.
  static std::map<std::pair<std::vector<std::string>, bool>, std::string> made;
  std::lock_guard<std::mutex> hold(mutex);
  auto found = made.find({tables, compressed});
  if (found != made.end()) return found->second;
  const std::string directory = NewTempDirectory(compressed ? "tbz" : "tb");
  for (const std::string& table : tables)
    if (!WriteTestTable(directory, table, compressed)) std::abort();
  return made.emplace(std::make_pair(tables, compressed), directory).first->second;
}

}  // namespace tb_fixtures
