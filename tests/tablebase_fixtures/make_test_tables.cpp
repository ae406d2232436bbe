// make_test_tables DIR [--compressed] TABLE...: solves the named three-
// and four-man tables and writes their files into DIR, plain
// (kqk.qbw, kqk.qbb) or compressed (kqk.qbw.emd, kqk.qbb.emd).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tablebases/descriptors.h"
#include "tests/tablebase_fixtures/table_files_out.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_test_tables DIR [--compressed] TABLE...\n");
    return 2;
  }
  const std::string directory = argv[1];
  bool compressed = false;
  std::vector<std::string> tables;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compressed") == 0) compressed = true;
    else tables.push_back(argv[i]);
  }
  for (const std::string& table : tables) {
    if (!tb_fixtures::WriteTestTable(directory, table, compressed)) {
      std::fprintf(stderr, "make_test_tables: cannot write %s into %s\n", table.c_str(), directory.c_str());
      return 1;
    }
    std::printf("%s\n", table.c_str());
  }
  return 0;
}
