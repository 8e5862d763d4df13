// A scratch folder under /tmp for the unit tests, removed with everything in
// it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brindle::fileserver {

class TestDir {
 public:
  TestDir() {
    char name[] = "/tmp/brindle-test.XXXXXX";
    path_ = ::mkdtemp(name) ? name : "";
  }
  ~TestDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace brindle::fileserver
