// Reads a drawn page twice through qx_read_text and prints how many threads were started during
// the reads and how many bytes of text the last read gave, as "<threads> <bytes>". Threads are
// counted by id, so one that the font library started before and that ends meanwhile is no
// thread less.
#include <cairo.h>
#include <dirent.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "native/core/bridge_contract.h"
#include "native/ocr/qx_ocr.h"

namespace {

std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return ids;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ids.insert(entry->d_name);
  closedir(tasks);
  return ids;
}

std::vector<uint8_t> draw_page() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 900, 300);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 28");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Invoice for Tamsin Quellby\nDue on 14 March 2025", -1);
  cairo_move_to(cr, 30, 30);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  std::vector<uint8_t> png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(out);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

int main() {
  const auto png = draw_page();
  const auto before = thread_ids();
  size_t text_bytes = 0;
  for (int i = 0; i < 2; ++i) {
    orvane::PendingBridgeCall call = orvane::start_bridge_call();
    qx_read_text(png.data(), static_cast<intptr_t>(png.size()), call.ctx,
                 orvane::bridge_reply_callback);
    auto result = call.result.wait();
    text_bytes = result && result->status == QX_STATUS_OK ? result->bytes.size() : 0;
  }
  int started = 0;
  for (const auto& id : thread_ids())
    if (before.count(id) == 0) ++started;
  std::printf("%d %zu\n", started, text_bytes);
  return 0;
}
