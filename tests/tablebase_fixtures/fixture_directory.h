// Test tool: temporary tablebase directories holding solved tables.
#pragma once

#include <string>
#include <vector>

namespace tb_fixtures {

// A new empty directory under /tmp, removed when the process ends.
std::string NewTempDirectory(const char* tag);

// A directory with the tables written plain or compressed; made once per
// set of tables in a process.
const std::string& FixtureDirectory(const std::vector<std::string>& tables, bool compressed);

}  // namespace tb_fixtures
