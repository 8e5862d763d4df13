// A temporary directory for tests, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TestDir {
 public:
  TestDir() {
    char tmpl[] = "/tmp/brindle-test.XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TestDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
