// The RGB pixels of a PNG file, read and written with libpng: 8 bits a channel, no alpha.
// Knows no Quindo and no X server; only the image type of the X harness.
#pragma once

#include <optional>
#include <string>

#include "tests/support/x_session.h"

namespace quindo::xtest {

// The image in `path`, whatever its colour type, as 8-bit RGB; none when it cannot be read.
std::optional<Image> ReadPng(const std::string& path);
// Writes `image` to `path` as an 8-bit RGB PNG; false (with libpng's reason in `why`) when it
// cannot.
bool WritePng(const std::string& path, const Image& image, std::string* why);

}  // namespace quindo::xtest
