/*
 * Feeds generated images to the text reader, first through the callback-style qx_read_text and
 * then through cmd_read_text, which takes base64 text. The images are made in memory by drawing
 * with Cairo and Pango, re-encoding with GdkPixbuf or putting PNG chunks together by hand, so no
 * picture files are needed. The read helper turns the asynchronous reply into a BridgeResult under
 * a deadline, and the tests compare its status and its bytes as text. The command test goes by a
 * table of inputs and error words instead.
 */
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "native/core/bridge_contract.h"
#include "native/core/strict_base64.h"
#include "native/ocr/qx_ocr.h"
#include "src/read_text/read_text_command.h"
#include "tests/time_scale.h"

namespace orvane {
namespace {

// Black text on white, large enough for reliable recognition.
std::vector<uint8_t> draw_png(const std::string& text) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 900, 260);
  cairo_t* cr = cairo_create(surface);
  // A new RGB24 surface starts out black, so the white paint has to come before the black text.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 40");
  pango_layout_set_font_description(layout, font);
  // With -1 Pango takes the length up to the terminating NUL; a newline in the text starts a new
  // line of the layout.
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_move_to(cr, 30, 30);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  std::vector<uint8_t> png;
  // Cairo hands over the PNG in pieces, so each one is appended to the vector that arrives through
  // the closure pointer.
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

// The loader is closed before its pixbuf is asked for, as closing ends the parsing. The pixbuf
// belongs to the loader, so the loader is released only after the save. GdkPixbuf's errors are not
// collected, so png has to be a valid image.
std::vector<uint8_t> reencode(const std::vector<uint8_t>& png, const char* type) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(gdk_pixbuf_loader_get_pixbuf(loader), &buffer, &size, type, nullptr,
                            nullptr);
  std::vector<uint8_t> out(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(loader);
  return out;
}

// Appends one PNG chunk: length, type, data and CRC, with both numbers big-endian. The length
// counts the data alone while the CRC covers type and data, which is why those two are joined in
// body first. The 13 bytes of an IHDR give the length bytes 0, 0, 0, 13. type must have at least
// four characters.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(n >> shift));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  const uint32_t crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(crc >> shift));
}

// Only a header: a 30,000 × 30,000 picture that would need gigabytes once decoded.
std::vector<uint8_t> huge_png_header() {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  // Width, then height, high byte first: 30000 is 0x7530, so each gives 0, 0, 0x75, 0x30.
  for (uint32_t v : {30000u, 30000u})
    for (int shift : {24, 16, 8, 0}) ihdr.push_back(static_cast<uint8_t>(v >> shift));
  // 8 bits per sample in colour type 2 (RGB), then the standard compression and filter and no
  // interlacing. At three bytes a pixel the whole picture comes to 2.7 GB.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", std::vector<uint8_t>(64, 0));
  return out;
}

// Blocks until the callback has delivered a reply or the scaled minute is over. A missing reply
// fails the test but still returns a default BridgeResult, so the caller never unwraps an empty
// optional. Empty input goes in as a null pointer with length 0.
BridgeResult read(const std::vector<uint8_t>& bytes) {
  PendingBridgeCall call = start_bridge_call();
  qx_read_text(bytes.empty() ? nullptr : bytes.data(), static_cast<intptr_t>(bytes.size()),
               call.ctx, bridge_reply_callback);
  auto result = call.result.wait_for(orvane::testing::scaled(std::chrono::seconds(60)));
  EXPECT_TRUE(result.has_value()) << "no answer from qx_read_text within "
                                  << orvane::testing::scaled(std::chrono::seconds(60)).count()
                                  << " ms";
  return result ? std::move(*result) : BridgeResult{};
}

std::string text_of(const BridgeResult& r) {
  return std::string(r.bytes.begin(), r.bytes.end());
}

TEST(ReadText, ReadsTheLinesOfAGeneratedPngAndJpeg) {
  const auto png = draw_png("ORVANE READS\nSECOND LINE");
  for (const auto& image : {png, reencode(png, "jpeg")}) {
    const BridgeResult r = read(image);
    ASSERT_EQ(r.status, QX_STATUS_OK);
    EXPECT_EQ(text_of(r), "ORVANE READS\nSECOND LINE");
  }
}

// A page with nothing on it is a success without bytes, not a failure.
TEST(ReadText, ABlankPageIsAnEmptyText) {
  const BridgeResult r = read(draw_png(""));
  EXPECT_EQ(r.status, QX_STATUS_OK);
  EXPECT_EQ(text_of(r), "");
}

TEST(ReadText, RefusesWhatIsNoImageAndWhatIsOverThePixelCap) {
  EXPECT_EQ(read({}).status, QX_STATUS_FAILED);
  EXPECT_EQ(read({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}).status,
            QX_STATUS_FAILED);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(read(huge_png_header()).status, QX_STATUS_FAILED);
  // Refused from the header alone: decoding it would take seconds and gigabytes.
  EXPECT_LT(std::chrono::steady_clock::now() - started,
            orvane::testing::scaled(std::chrono::seconds(5)));
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ReadTextCommand, AnswersByTheTable) {
  struct Row {
    std::string input;
    bool ok;
    std::string error;
  };
  const std::vector<uint8_t> png = draw_png("HELLO");
  // The first row is no valid base64 either, as its length is not a multiple of four, so its error
  // shows that the size is checked before the decoding. In the second, 10,000,000 times four
  // characters is exactly 40,000,000. Text that is not base64 gives "bad image", while base64 of
  // something other than an image gives "failed".
  const std::vector<Row> rows = {
      {std::string(40'000'001, 'A'), false, "too large"},
      // Exactly at the limit is read: 30 MB of text, which is no image.
      {repeated("QUJD", 10'000'000), false, "failed"},
      {"not base64!", false, "bad image"},
      {"", false, "failed"},
      {base64_encode(reinterpret_cast<const uint8_t*>("plain"), 5).substr(0, 8), false, "failed"},
      {base64_encode(png.data(), png.size()), true, ""},
  };
  for (const Row& row : rows) {
    const CommandResult r = cmd_read_text(row.input);
    // Only the start of the input goes into the message, since a row can hold 40 million
    // characters.
    EXPECT_EQ(r.ok(), row.ok) << row.input.substr(0, 20);
    if (row.ok) {
      EXPECT_EQ(r.value(), "HELLO");
    } else {
      EXPECT_EQ(r.error(), row.error);
    }
  }
}

}  // namespace
}  // namespace orvane
