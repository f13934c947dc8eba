// Reading a drawn page with English alone against English plus German (the data loaded when the
// user's first language is German), in the same run. Prints figures; passes or fails on none.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/core/bridge_contract.h"
#include "native/ocr/qx_ocr.h"

namespace {

std::vector<uint8_t> draw_page() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1100, 260);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 28");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout,
                        "Invoice for Tamsin Quellby\n"
                        "Rechnung an Jörg Müller, Hauptstraße 5",
                        -1);
  cairo_move_to(cr, 40, 40);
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

// Milliseconds per call, the best of `runs`, with the language the reader picks from LANGUAGE.
double time_reads(const std::vector<uint8_t>& png, const char* language, int runs, size_t* chars) {
  setenv("LANGUAGE", language, 1);
  setenv("LANG", language, 1);
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    const auto started = std::chrono::steady_clock::now();
    orvane::PendingBridgeCall call = orvane::start_bridge_call();
    qx_read_text(png.data(), static_cast<intptr_t>(png.size()), call.ctx,
                 orvane::bridge_reply_callback);
    auto result = call.result.wait();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    if (ms < best) best = ms;
    *chars = result ? result->bytes.size() : 0;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qx_ocr_limit_threads(argv);
  const auto png = draw_page();
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  size_t eng_chars = 0, deu_chars = 0;
  const double eng = time_reads(png, "en_US.UTF-8", runs, &eng_chars);
  const double deu = time_reads(png, "de_DE.UTF-8", runs, &deu_chars);
  std::printf("ocr read of a 1100x260 page of two lines, best of %d\n", runs);
  std::printf("  eng      %8.1f ms  (%zu bytes of text)\n", eng, eng_chars);
  std::printf("  eng+deu  %8.1f ms  (%zu bytes of text)\n", deu, deu_chars);
  std::printf("  ratio    %8.2fx (target: within 1.5x)\n", deu / eng);
  return 0;
}
