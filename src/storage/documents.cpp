/*
 * Looks up a compiled-in document by request path and expands it in memory on each request, so a
 * damaged one shows up as an error when it is served. Two further functions build the content
 * policy text and test whether an address belongs to the program. Nothing is cached or shared
 * between calls.
 */
#include "storage/documents.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "base/identity.h"

namespace quillcut {

Result<std::string> brotli_expand(std::span<const unsigned char> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return error("Failed to expand document: out of memory");

  std::string expanded;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  // This starting value makes the loop run at least once. The decoder moves next_in and
  // available_in forward itself, so each pass continues where the last one stopped.
  BrotliDecoderResult state = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (state == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t chunk[64 * 1024];
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof chunk;
    state = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // available_out is now the unused room, so the difference is what this pass produced; the last
    // pass usually fills only part of the chunk.
    expanded.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
  }
  if (state != BROTLI_DECODER_RESULT_SUCCESS) {
    // The whole input was offered at once, so a decoder that wants more has met a stream that ends
    // early. That state is no decoder error and carries no error text of its own.
    const char* reason = state == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT
                             ? "truncated data"
                             : BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()));
    return error(std::string("Failed to expand document: ") + reason);
  }
  return expanded;
}

Result<ServedDocument> serve_document(const DocumentSet& set, std::string_view path) {
  const auto by_path = [&](std::string_view wanted) {
    return std::find_if(set.documents.begin(), set.documents.end(),
                        [&](const EmbeddedDocument& d) { return d.path == wanted; });
  };
  auto found = by_path(path);
  // A path such as "/editor/deep/link" gets the start document with that document's own content
  // type, not one guessed from the path.
  if (found == set.documents.end()) found = by_path(kStartDocument);
  if (found == set.documents.end()) return error("Failed to serve " + std::string(path) + ": no start document");

  auto body = brotli_expand({found->data, found->size});
  if (!body) return std::move(body).take_error();
  return ServedDocument{found->content_type, std::move(body).value()};
}

std::string content_policy(std::string_view inline_script_hashes, std::string_view service) {
  const std::string reached = service.empty() ? "'self'" : "'self' " + std::string(service);
  // Only the program's own scripts run: no inline script but the hashed ones, and no eval.
  std::string scripts = "'self'";
  if (!inline_script_hashes.empty()) scripts += " " + std::string(inline_script_hashes);
  return "default-src 'self'; connect-src " + reached + "; media-src " + reached +
         "; script-src " + scripts + "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:";
}

}  // namespace quillcut

namespace quillcut {

bool is_own_document(std::string_view uri) {
  const std::string prefix = std::string(kDocumentOrigin) + "/";
  return uri.starts_with(prefix);
}

}  // namespace quillcut
