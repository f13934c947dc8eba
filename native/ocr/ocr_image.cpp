/*
 * Turns the bytes of an image file into upright pixel rows for recognition. They go piece by piece
 * into a GdkPixbuf loader, whose size callback sets the flag that stops the feeding loop. The
 * finished picture is then rotated, shrunk if too long and copied out, so the result owes nothing
 * to GdkPixbuf's memory. Failures all end in an empty optional.
 */
#include "native/ocr/ocr_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace orvane {
namespace {

constexpr std::size_t kWriteSize = 64 * 1024;

struct SizeCheck {
  bool refused = false;
};

// Refuses a picture over the cap while only its header is known: a size of 0×0 makes the
// loader skip decoding (asking for 1×1 still decodes every pixel).
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  // Widened before multiplying: 50000×50000 is 2.5 billion, past a 32-bit int.
  auto* check = static_cast<SizeCheck*>(data);
  if (width <= 0 || height <= 0 ||
      static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) > kOcrPixelCap) {
    check->refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

struct Unref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};

}  // namespace

std::optional<OcrImage> decode_for_ocr(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  std::unique_ptr<GdkPixbufLoader, Unref> loader(gdk_pixbuf_loader_new());
  SizeCheck check;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &check);
  bool ok = true;
  for (std::size_t at = 0; at < bytes.size() && ok && !check.refused; at += kWriteSize) {
    const std::size_t n = std::min(kWriteSize, bytes.size() - at);
    ok = gdk_pixbuf_loader_write(loader.get(), bytes.data() + at, n, nullptr);
  }
  // Closed even after a refusal or failed write, since GdkPixbuf forbids releasing an unclosed
  // loader.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (check.refused || !ok || !closed) return std::nullopt;
  // Borrowed from the loader; the orientation call below returns a reference of our own.
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!decoded) return std::nullopt;

  std::unique_ptr<GdkPixbuf, Unref> upright(gdk_pixbuf_apply_embedded_orientation(decoded));
  if (!upright) return std::nullopt;
  int width = gdk_pixbuf_get_width(upright.get());
  int height = gdk_pixbuf_get_height(upright.get());
  const int long_edge = std::max(width, height);
  if (long_edge > kOcrLongEdge) {
    // 8192×6000 passes the cap and becomes 4096×3000. A 10000×1 strip would round down to height
    // 0, hence the floor of 1.
    const double scale = static_cast<double>(kOcrLongEdge) / long_edge;
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
    upright.reset(gdk_pixbuf_scale_simple(upright.get(), width, height, GDK_INTERP_BILINEAR));
    if (!upright) return std::nullopt;
  }

  OcrImage image;
  image.width = gdk_pixbuf_get_width(upright.get());
  image.height = gdk_pixbuf_get_height(upright.get());
  image.bytes_per_pixel = gdk_pixbuf_get_n_channels(upright.get());
  image.bytes_per_line = gdk_pixbuf_get_rowstride(upright.get());
  if (gdk_pixbuf_get_bits_per_sample(upright.get()) != 8) return std::nullopt;
  gsize length = 0;
  const guint8* data = gdk_pixbuf_read_pixels(upright.get());
  // The last row may lack its padding, so this can be less than height × bytes_per_line.
  length = gdk_pixbuf_get_byte_length(upright.get());
  image.pixels.assign(data, data + length);
  return image;
}

}  // namespace orvane
