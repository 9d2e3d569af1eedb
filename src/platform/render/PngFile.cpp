/*
 * Saves and loads RGBA8 images through libpng. WritePng streams rows into a neighbouring .part
 * file and gives it the real name only once everything is flushed. ReadPng uses libpng's
 * simplified API and changes the caller's image only after a full decode.
 */
#include "platform/render/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/core/Log.h"

namespace tv {

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
}  // namespace

bool WritePng(const std::string& path, const Image& image) {
  // Four bytes a pixel: a 2 by 3 image must hold exactly 24, as the row loop below relies on it.
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4) {
    Log::Error("WritePng: empty or malformed image for " + path);
    return false;
  }
  std::string tmp = path + ".part";
  std::unique_ptr<FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
  if (!f) {
    Log::Error("WritePng: cannot open " + path + " for writing");
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    Log::Error("WritePng: out of memory");
    return false;
  }
  // libpng reports errors by jumping back here, so this must precede the calls that write.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // Closed before the removal, since some platforms refuse to delete an open file.
    f.reset();
    std::remove(tmp.c_str());
    Log::Error("WritePng: libpng failed writing " + path);
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height; ++y) png_write_row(png, image.At(0, y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushed by hand because FileCloser drops the result of fclose, which would hide a full disk.
  bool ok = std::fflush(f.get()) == 0;
  f.reset();
  // Written beside and renamed, so a crash never leaves a half file under the real name.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    Log::Error("WritePng: cannot finish " + path);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    Log::Error("ReadPng: cannot read " + path + ": " + img.message);
    return false;
  }
  img.format = PNG_FORMAT_RGBA;
  // Checked before the pixels are allocated: at the limit, 16384 by 16384 takes 1 GiB.
  if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
    png_image_free(&img);
    Log::Error("ReadPng: unsupported size in " + path);
    return false;
  }
  Image result(static_cast<int>(img.width), static_cast<int>(img.height));
  // A row stride of 0 tells libpng the rows are tightly packed.
  if (!png_image_finish_read(&img, nullptr, result.Pixels.data(), 0, nullptr)) {
    png_image_free(&img);
    Log::Error("ReadPng: cannot decode " + path + ": " + img.message);
    return false;
  }
  result.Touch();
  out = std::move(result);
  return true;
}

}  // namespace tv
