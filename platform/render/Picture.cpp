/*
 * Reads single pixels out of a finished RGB picture and encodes the whole picture as a PNG,
 * reporting each failure in the log and through a false result.
 */
#include "platform/render/Picture.h"

#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace platform {

Color Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Rows are stored top first while y counts up from the bottom, so y is flipped: in a 4 by 3
  // picture, (1, 0) lies in row 2 and starts at byte (2 * 4 + 1) * 3 = 27.
  size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  if (i + 2 >= rgb.size()) return {0, 0, 0, 0};
  return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1};
}

bool Picture::WritePng(const std::string& path) const {
  // The encoder reads width * height * 3 bytes without knowing the buffer's length, so a shorter
  // buffer must be refused here.
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    Log::Error("screenshot \"" + path + "\": no picture to write");
    return false;
  }
  // Encoded in memory, then written as any saved file: atomically, through
  // a link, never waiting on a FIFO or a device where the file should be.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) {
    Log::Error("screenshot \"" + path + "\": cannot encode the picture");
    return false;
  }
  std::string why;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // A bare file name has an empty parent and skips this check.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    Log::Error("screenshot \"" + path + "\": cannot write the file: there is no folder \"" + folder.string() + "\"");
    return false;
  }
  if (!Files::WriteAtomic(path, png, &why)) {
    Log::Error("screenshot \"" + path + "\": cannot write the file: " + why);
    return false;
  }
  return true;
}

}  // namespace platform
