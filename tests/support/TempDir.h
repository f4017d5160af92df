#pragma once
// A temporary folder for one test (or one benchmark run), removed with it.

#include <string>

namespace testing_support {

/// A temporary folder removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

}  // namespace testing_support
