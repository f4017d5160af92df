// The preferences file, read by the store of a running engine from a data
// folder of its own: any bytes end in values or an empty store, never a
// crash, and every stored number reads back within its type.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

namespace {

std::string DataDir() {
  static const std::string dir = [] {
    auto p = std::filesystem::temp_directory_path() / ("zarnock-fuzz-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::LogCapture quiet;
  const std::string dir = DataDir();
  std::filesystem::remove(dir + "/prefs.json.bak");
  platform::Files::WriteAtomic(dir + "/" + platform::Prefs::FILE_NAME,
                               std::string(reinterpret_cast<const char*>(data), size));
  platform::EngineOptions o;
  o.headless = true;
  o.loadFirstScene = false;
  o.contentDir = ZARNOCK_CONTENT_DIR;
  o.dataDir = dir;
  auto engine = std::make_unique<platform::Engine>(o);
  (void)platform::Prefs::GetInt("highScore");
  (void)platform::Prefs::GetFloat("highScore");
  (void)platform::Prefs::GetString("highScore");
  platform::Prefs::SetInt("highScore", 1);
  if (platform::Prefs::GetInt("highScore") != 1) std::abort();
  return 0;
}
