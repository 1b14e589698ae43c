#pragma once

#include <webkit2/webkit2.h>

#include "storage/documents.h"

namespace quillcut {

// Serves `set` under the program's own scheme, with the content policy on every response.
// `set` must outlive the context.
void register_document_scheme(WebKitWebContext* context, const DocumentSet* set);

}  // namespace quillcut
