// A whole file read as bytes, for tests that compare what a program wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// Empty when the file cannot be opened. The path is the stream's own kind: an ANSI
// std::string or a std::filesystem::path.
template <class Path>
std::string ReadFileBytes(const Path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
