#pragma once

namespace quillcut {

inline constexpr const char* kProductName = "Quillcut";
inline constexpr const char* kVersion = "0.2.2";
// Names the per-user application data directory.
inline constexpr const char* kIdentifier = "com.quillcut.app";
inline constexpr const char* kDescription = "Quillcut - AI-powered video editor";

// Whoever starts the processing service for the editor names its address in this variable (plain
// HTTP on the IPv4 loopback, at the port the launcher chose) and gives both its per-start access
// token in the next.
inline constexpr const char* kServiceAddressVariable = "QUILLCUT_SERVICE_URL";
inline constexpr const char* kServiceTokenVariable = "QUILLCUT_SERVICE_TOKEN";
// The query parameter that carries the token in the addresses the page gives its media elements,
// which cannot send it in a header; the service reads it under this name.
inline constexpr const char* kServiceTokenParameter = "token";

// The interface's own documents are served under this scheme and host; the page's origin is theirs.
inline constexpr const char* kDocumentScheme = "quillcut";
inline constexpr const char* kDocumentOrigin = "quillcut://app";

}  // namespace quillcut
