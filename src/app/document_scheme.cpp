/*
 * Answers the web view's requests under the program's own scheme from a document set held in
 * memory. Registration ties the handler to a web context, and from then on each request is looked
 * up by its path. A document that is found goes back with status 200 and the shared content
 * policy; a failed lookup ends the request with its error text.
 */
#include "app/document_scheme.h"

#include <string>

#include "base/identity.h"

namespace quillcut {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served_documents = *static_cast<const SchemeDocuments*>(data);
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  // A null path is looked up as empty text.
  auto document = serve_document(served_documents.set, path != nullptr ? path : "");
  if (!document) {
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, document.error().c_str());
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
    return;
  }

  ServedDocument served = std::move(document).value();
  // The body moves to the heap because the stream may be read after this function has returned.
  // The bytes borrow its buffer without copying, and their free function deletes the string once
  // the last reference is gone.
  auto* body = new std::string(std::move(served.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served.content_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", served_documents.policy.c_str());
  soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
  // The response takes over the headers here, so they are not freed below; the other three objects
  // lose only this function's own reference.
  webkit_uri_scheme_response_set_http_headers(response, headers);

  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_document_scheme(WebKitWebContext* context, const SchemeDocuments* documents) {
  // The cast only fits the callback's untyped pointer: on_request reads the documents as const. No
  // destroy function is passed, so they stay the caller's.
  webkit_web_context_register_uri_scheme(context, kDocumentScheme, on_request, const_cast<SchemeDocuments*>(documents),
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                         kDocumentScheme);
}

}  // namespace quillcut
