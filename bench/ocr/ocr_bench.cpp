// Reading a drawn four-line page: the app's reader beside the `tesseract` command line on the
// same image, runs interleaved so both meet the same load; then English alone against English
// plus German (the data loaded when the user's first language is German). Prints figures;
// passes or fails on none.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "native/core/bridge_contract.h"
#include "native/ocr/qx_ocr.h"

extern char** environ;

namespace {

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
  qx_read_text(png.data(), static_cast<intptr_t>(png.size()), call.ctx,
               orvane::bridge_reply_callback);
  auto result = call.result.wait();
  const double ms = ms_since(started);
  *chars = result ? result->bytes.size() : 0;
  return ms;
}

// One `tesseract FILE - -l eng --oem 1` run, start to exit; negative when it could not run.
double cli_read(const std::string& file) {
  const char* argv[] = {"tesseract", file.c_str(), "-", "-l", "eng", "--oem", "1", nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "tesseract", &quiet, nullptr,
                                   const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = ms_since(started);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

struct Figures {
  std::vector<double> ms;
  void add(double v) { ms.push_back(v); }
  double best() const { return *std::min_element(ms.begin(), ms.end()); }
  double median() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  cairo_surface_t* page = draw_page();
  const auto png = png_bytes(page);
  const std::string file =
      (std::filesystem::temp_directory_path() / ("bench-ocr-" + std::to_string(getpid()) + ".png"))
          .string();
  cairo_surface_write_to_png(page, file.c_str());
  cairo_surface_destroy(page);

  use_language("en_US.UTF-8");
  Figures app, cli;
  size_t chars = 0;
  bool cli_ran = true;
  for (int i = 0; i < runs; ++i) {
    app.add(app_read(png, &chars));
    const double c = cli_read(file);
    if (c < 0) cli_ran = false;
    if (cli_ran) cli.add(c);
  }
  Figures deu;
  size_t deu_chars = 0;
  use_language("de_DE.UTF-8");
  for (int i = 0; i < runs; ++i) deu.add(app_read(png, &deu_chars));
  std::filesystem::remove(file);

  double load = 0;
  if (FILE* avg = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(avg, "%lf", &load) != 1) load = 0;
    std::fclose(avg);
  }
  std::printf("ocr read of a 1100x360 page of four lines, %d runs (best / median), load %.1f on %ld cores\n",
              runs, load, sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("  app eng          %8.1f / %8.1f ms  (%zu bytes of text)\n", app.best(),
              app.median(), chars);
  if (cli_ran) {
    std::printf("  tesseract eng    %8.1f / %8.1f ms  (the command line, same image)\n",
                cli.best(), cli.median());
    std::printf("  app / tesseract  %8.2fx / %6.2fx (target: within 1.5x)\n",
                app.best() / cli.best(), app.median() / cli.median());
  } else {
    std::printf("  tesseract eng    not run (the `tesseract` command is missing or failed; Debian package tesseract-ocr)\n");
  }
  std::printf("  app eng+deu      %8.1f / %8.1f ms  (%zu bytes of text)\n", deu.best(),
              deu.median(), deu_chars);
  std::printf("  eng+deu / eng    %8.2fx (target: within 1.5x)\n", deu.best() / app.best());
  return 0;
}
