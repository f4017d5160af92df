/*
 * Builds a folder name from the process id, a per-process counter and a random number, so parallel
 * runs don't collide, and deletes the folder on destruction.
 */
#include "TempDir.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  fs::path p = fs::temp_directory_path() /
               ("zarnock-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  fs::create_directories(p);
  _path = p.string();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed delete from throwing out of the destructor.
  fs::remove_all(_path, ec);
}

}  // namespace testing_support
