// Test tool: writes solved tables as the files the engine looks for.
#pragma once

#include <string>

namespace tb_fixtures {

// Writes DIR/NAME.qbw and, unless the table is symmetric, DIR/NAME.qbb,
// or their compressed forms with ".emd" appended. 1 on success.
bool WriteTestTable(const std::string& directory, const std::string& name, bool compressed);

}  // namespace tb_fixtures
