#include "tests/tablebase_fixtures/fixture_directory.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "tests/tablebase_fixtures/table_files_out.h"

namespace tb_fixtures {

std::string NewTempDirectory(const char* tag) {
  std::string pattern = std::string("/tmp/tamrik_") + tag + "_XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

const std::string& FixtureDirectory(const std::vector<std::string>& tables, bool compressed) {
  static std::mutex mutex;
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
