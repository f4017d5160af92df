/*
 * Reads single pixels by bottom-left coordinates out of rows stored top first, and saves the rows
 * as a PNG.
 */
#include "platform/render/Picture.h"

#include <stb/stb_image_write.h>

#include "platform/core/Log.h"

namespace platform {

Color Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // In a 4 by 3 picture, (1, 0) lies in stored row 2, so it is pixel 2 * 4 + 1 = 9 and starts at
  // byte 27.
  size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  if (i + 2 >= rgb.size()) return {0, 0, 0, 0};
  return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1};
}

bool Picture::WritePng(const std::string& path) const {
  // The writer gets a bare pointer, so the buffer must hold all the rows.
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    Log::Error("screenshot \"" + path + "\": no picture to write");
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    Log::Error("screenshot \"" + path + "\": cannot write the file");
    return false;
  }
  return true;
}

}  // namespace platform
