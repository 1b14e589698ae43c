#pragma once

namespace quillcut {

inline constexpr const char* kProductName = "Quillcut";
inline constexpr const char* kVersion = "0.2.2";
// Names the per-user application data directory.
inline constexpr const char* kIdentifier = "com.quillcut.app";
inline constexpr const char* kDescription = "Quillcut - AI-powered video editor";

// The processing service: plain HTTP on the IPv4 loopback address.
inline constexpr const char* kBackendUrl = "http://127.0.0.1:8000";
// Whoever starts the service for the editor gives both its per-start access token in this variable.
inline constexpr const char* kServiceTokenVariable = "QUILLCUT_SERVICE_TOKEN";

// The interface's own documents are served under this scheme and host; the page's origin is theirs.
inline constexpr const char* kDocumentScheme = "quillcut";
inline constexpr const char* kDocumentOrigin = "quillcut://app";

}  // namespace quillcut
