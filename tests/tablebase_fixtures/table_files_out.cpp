/*
 * Writes a solved table to disk as one file for each side to move, solving it first if needed and
 * stopping at the first file that cannot be written.
 */
#include "tests/tablebase_fixtures/table_files_out.h"

#include "tablebases/descriptors.h"
#include "tests/tablebase_fixtures/table_solver.h"
#include "tests/tablebase_fixtures/table_writer.h"

namespace tb_fixtures {

bool WriteTestTable(const std::string& directory, const std::string& name, bool compressed) {
  const SolvedTable& table = SolveTable(name);
  const char* endings[2] = {".qbw", ".qbb"};
  for (int side = 0; side < 2; ++side) {
    // A symmetric table fills only side 0, so no .qbb appears.
    if (table.side_bytes[side].empty()) continue;
    std::string path = directory + "/" + name + endings[side];
    if (compressed) path += ".emd";
    if (!WriteFileBytes(path, compressed ? PackTableBytes(table.side_bytes[side]) : table.side_bytes[side]))
      return false;
  }
  return true;
}

}  // namespace tb_fixtures
