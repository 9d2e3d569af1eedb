#pragma once
#include <string>

#include "platform/core/Image.h"

namespace tv {

// RGBA8 PNG files. Both log what went wrong and return false.
bool WritePng(const std::string& path, const Image& image);
bool ReadPng(const std::string& path, Image& out);

}  // namespace tv
