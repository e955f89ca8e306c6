#include "engine/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/core/Assert.h"

namespace salto {

Color Image::At(int x, int y) const {
  SALTO_ASSERT(x >= 0 && y >= 0 && x < width && y < height, "image pixel out of range");
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return Color::FromBytes(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
}

Status WritePng(const std::filesystem::path& file, const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return Error{file.string(), "", "the image to write is empty or its pixels do not match its size"};
  }
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  if (stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0) {
    return Error{file.string(), "", "the PNG file cannot be written"};
  }
  return {};
}

Result<Image> ReadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  stbi_set_flip_vertically_on_load(0);
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (data == nullptr) return Error{file.string(), "", std::string("not a readable image: ") + stbi_failure_reason()};
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace salto
