#pragma once
// Decoding a photo for recognition: refused over the pixel cap before any pixel is decoded,
// scaled to a bounded long edge, turned upright by its EXIF orientation.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

inline constexpr std::int64_t kOcrPixelCap = 50'000'000;
inline constexpr int kOcrLongEdge = 4096;

struct OcrImage {
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 0;
  int bytes_per_line = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<OcrImage> decode_for_ocr(std::span<const std::uint8_t> bytes);

}  // namespace orvane
