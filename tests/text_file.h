// Whole text files for the tests that write fixtures and read back what
// the program wrote.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The file's whole text; empty when it cannot be read.
inline std::string FileText(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
