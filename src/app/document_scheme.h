#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "storage/documents.h"

namespace quillcut {

// What the program's own scheme serves: its documents, each with the same content policy.
struct SchemeDocuments {
  DocumentSet set;
  std::string policy;
};

// Serves `documents` under the program's own scheme; they must outlive the context.
void register_document_scheme(WebKitWebContext* context, const SchemeDocuments* documents);

}  // namespace quillcut
