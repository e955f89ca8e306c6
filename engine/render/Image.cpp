/*
 * Reads and writes RGBA images as files and looks up single pixels. Both directions use four bytes
 * per pixel with the top row first, so an image that was read can be passed straight to the
 * writer. Writing encodes the whole picture in memory before the file is opened, so an encoding
 * failure leaves an existing file untouched.
 */
#include "engine/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Assert.h"

namespace salto {

Color Image::At(int x, int y) const {
  SALTO_ASSERT(x >= 0 && y >= 0 && x < width && y < height, "image pixel out of range");
  // Rows are stored one after another, four bytes a pixel: in an image 4 wide, pixel (1, 2) starts
  // at byte (2 * 4 + 1) * 4 = 36.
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
    // The error code is not checked here; a folder that could not be made shows up when the file
    // is opened below.
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  // Encoded in memory and written here, because the library's own file writer ignores
  // a failed write or close: a full disk would leave an empty file reported as written.
  std::vector<unsigned char> png;
  // The encoder may call this several times, so each piece goes at the end of the vector passed as
  // context.
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(context)->insert(static_cast<std::vector<unsigned char>*>(context)->end(),
                                                              bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0) {
    return Error{file.string(), "", "the PNG cannot be encoded"};
  }
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  if (out == nullptr) return Error{file.string(), "", std::string("the PNG file cannot be opened: ") + std::strerror(errno)};
  // The flush pushes buffered bytes out now, so that a full disk fails here and not unnoticed
  // later.
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size() && std::fflush(out) == 0;
  // Saved before fclose, which may overwrite errno.
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (written && closed) return {};
  const std::string reason = std::strerror(written ? errno : writeErrno);
  // What was left is a cut picture; a device given as the file stays.
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
  return Error{file.string(), "", "the PNG file cannot be written: " + reason};
}

Result<Image> ReadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  // This flag is shared state inside the library, so it is set before the load to keep row 0 at
  // the top.
  stbi_set_flip_vertically_on_load(0);
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (data == nullptr) return Error{file.string(), "", std::string("not a readable image: ") + stbi_failure_reason()};
  Image image;
  image.width = w;
  image.height = h;
  // Four channels were requested from the loader, so the buffer holds w * h * 4 bytes whatever
  // `channels` reports for the file.
  image.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace salto
