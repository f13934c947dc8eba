// Reading a drawn four-line page with English alone against English plus German (the data
// loaded when the user's first language is German), in the same run. The app against the
// `tesseract` command line is bench/ocr/app.mjs. Prints figures; passes or fails on none.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "native/core/bridge_contract.h"
#include "native/ocr/qx_ocr.h"

namespace {

// Times the same text recognition under two language settings in one process. A page of text is
// drawn in memory and encoded to PNG, and that one buffer is then read repeatedly while the
// environment switches between English and German before each read. Each read blocks until its
// bridge reply arrives, so only one is in flight at a time. The timings collect in one set per
// language, and the best of each gives the final ratio. The caller of the drawing step owns the
// surface it returns.
cairo_surface_t* draw_page() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1100, 360);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 28");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout,
                        "Invoice for Tamsin Quellby\n"
                        "Rechnung an Jörg Müller, Hauptstraße 5\n"
                        "Due on 14 March 2025\n"
                        "Total amount 1,240.00 EUR",
                        -1);
  cairo_move_to(cr, 40, 30);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  return surface;
}

// Cairo hands over the encoded image in pieces, and each piece is appended in order. The lambda
// captures nothing so that it can convert to a C function pointer, which is why the vector travels
// through the closure argument.
std::vector<uint8_t> png_bytes(cairo_surface_t* surface) {
  std::vector<uint8_t> png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(out);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  return png;
}

double ms_since(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
      .count();
}

void use_language(const char* language) {
  setenv("LANGUAGE", language, 1);
  setenv("LANG", language, 1);
}

// One read through qx_read_text, with the language the reader picks from LANGUAGE.
double app_read(const std::vector<uint8_t>& png, size_t* chars) {
  const auto started = std::chrono::steady_clock::now();
  orvane::PendingBridgeCall call = orvane::start_bridge_call();
  // The wait below keeps this function, and with it the caller's buffer, in place until the reply
  // has come.
  qx_read_text(png.data(), static_cast<intptr_t>(png.size()), call.ctx,
               orvane::bridge_reply_callback);
  auto result = call.result.wait();
  const double ms = ms_since(started);
  *chars = result ? result->bytes.size() : 0;
  return ms;
}

struct Figures {
  std::vector<double> ms;
  void add(double v) { ms.push_back(v); }
  // Needs at least one figure, as does the median: an empty list has no element to read.
  double best() const { return *std::min_element(ms.begin(), ms.end()); }
  double median() const {
    // Sorting a copy keeps the recorded order. Five figures give index 2, the true middle; four
    // also give index 2, the upper of the two middle ones.
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 and is raised to 1, so both sets of figures hold at least
  // one entry.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  cairo_surface_t* page = draw_page();
  const auto png = png_bytes(page);
  cairo_surface_destroy(page);
  Figures eng, deu;
  // Overwritten on every read, so the printed sizes are those of the last run.
  size_t eng_chars = 0, deu_chars = 0;
  // Interleaved, so both meet the same load.
  for (int i = 0; i < runs; ++i) {
    use_language("en_US.UTF-8");
    eng.add(app_read(png, &eng_chars));
    use_language("de_DE.UTF-8");
    deu.add(app_read(png, &deu_chars));
  }
  std::printf("ocr read of a 1100x360 page of four lines, %d runs (best / median)\n", runs);
  std::printf("  eng      %8.1f / %8.1f ms  (%zu bytes of text)\n", eng.best(), eng.median(),
              eng_chars);
  std::printf("  eng+deu  %8.1f / %8.1f ms  (%zu bytes of text)\n", deu.best(), deu.median(),
              deu_chars);
  // Compares the best times, which a single slow run cannot shift: 300 ms against 200 ms prints
  // 1.50x.
  std::printf("  ratio    %8.2fx (target: within 1.5x)\n", deu.best() / eng.best());
  return 0;
}
