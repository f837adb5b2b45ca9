// PNG files read into and written from RGB images.
#pragma once
#include <string>

#include "harness/image.h"

namespace twosets::e2e {

// Reads any PNG (indexed, grey, RGB, with or without alpha; alpha is dropped); throws
// std::runtime_error naming the file when it cannot.
RgbImage ReadPng(const std::string& path);
// Writes an RGB PNG; throws std::runtime_error naming the file when it cannot.
void WritePng(const std::string& path, const RgbImage& image);

}  // namespace twosets::e2e
