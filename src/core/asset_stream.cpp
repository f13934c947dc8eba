#include "src/core/asset_stream.h"

#include <brotli/decode.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "src/core/asset_lookup.h"

namespace orvane {
namespace {

struct AssetStream {
  GInputStream parent_instance;
  const EmbeddedAsset* asset;
  BrotliDecoderState* decoder;
  const uint8_t* next_in;
  size_t available_in;
  bool finished;
};

struct AssetStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(AssetStream, asset_stream, G_TYPE_INPUT_STREAM)

// A large asset (the runtime module, the model) leaves freed memory behind in the allocator of
// the threads that moved it, the view's copies as well as ours; handing it back takes a moment,
// so a worker does it once the stream is gone.
constexpr std::size_t kLargeAsset = 1 << 20;

void trim_in_thread(GTask* task, gpointer, gpointer, GCancellable*) {
  malloc_trim(0);
  g_task_return_boolean(task, TRUE);
}

// The compressed bytes of a large asset are pages of the program file that stay in the process
// once read; they are handed back (a later request reads them in again), whole pages only.
void page_out_compressed(const EmbeddedAsset& asset) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(asset.compressed);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + asset.compressed_size) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_PAGEOUT);
}

// Decodes into the caller's buffer until some bytes come out or the data ends.
gssize read_decoded(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                    GError** error) {
  auto* self = reinterpret_cast<AssetStream*>(stream);
  if (self->finished || count == 0) return 0;
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  if (!self->decoder) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE, "no memory to read the asset");
    return -1;
  }
  auto* next_out = static_cast<uint8_t*>(buffer);
  size_t available_out = count;
  while (available_out == count) {
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        self->decoder, &self->available_in, &self->next_in, &available_out, &next_out, nullptr);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      self->finished = true;
      break;
    }
    // Anything but a full buffer is broken data: all of the input was there from the start.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "asset could not be read");
      return -1;
    }
  }
  return static_cast<gssize>(count - available_out);
}

void asset_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<AssetStream*>(object);
  if (self->decoder) BrotliDecoderDestroyInstance(self->decoder);
  if (self->asset->compressed_size >= kLargeAsset / 4) {
    page_out_compressed(*self->asset);
    GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_task_run_in_thread(task, trim_in_thread);
    g_object_unref(task);
  }
  G_OBJECT_CLASS(asset_stream_parent_class)->finalize(object);
}

void asset_stream_class_init(AssetStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = asset_stream_finalize;
  // No close function: the decoder lives until the stream is gone, whoever closes it.
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_decoded;
}

void asset_stream_init(AssetStream*) {}

}  // namespace

GInputStream* asset_stream_new(const EmbeddedAsset& asset) {
  auto* self = static_cast<AssetStream*>(g_object_new(asset_stream_get_type(), nullptr));
  self->asset = &asset;
  self->decoder = create_asset_decoder();
  self->next_in = asset.compressed;
  self->available_in = asset.compressed_size;
  self->finished = false;
  return G_INPUT_STREAM(self);
}

}  // namespace orvane
