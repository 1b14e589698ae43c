#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillcut {

// One interface document compiled into the program, held Brotli-compressed.
struct EmbeddedDocument {
  const char* path;
  const char* content_type;
  const unsigned char* data;
  std::size_t size;
};

struct DocumentSet {
  std::span<const EmbeddedDocument> documents;
  // Content-policy source expressions of the start document's inline scripts.
  std::string_view inline_script_hashes;
};

// The interface build, generated at build time.
DocumentSet embedded_documents();

inline constexpr std::string_view kStartDocument = "/index.html";

struct ServedDocument {
  std::string content_type;
  std::string body;
};

// The document for a request path, expanded; any unknown path gets the start document.
Result<ServedDocument> serve_document(const DocumentSet& set, std::string_view path);

// The content policy sent with every document: the page reaches nothing but its own documents and
// the processing service at `service` (none when empty).
std::string content_policy(std::string_view inline_script_hashes, std::string_view service);

// Brotli-expands one document's bytes.
Result<std::string> brotli_expand(std::span<const unsigned char> compressed);

}  // namespace quillcut

namespace quillcut {

// Whether an address is one of the program's own documents (and not a look-alike host).
bool is_own_document(std::string_view uri);

}  // namespace quillcut
