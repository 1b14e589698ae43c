#pragma once

namespace quillcut {

// From here on, everything this process and the processes it starts write to standard output and
// standard error passes through a process of its own that hides the service's access token (see
// without_service_token) before it reaches the streams this process was given. The web process
// writes the page's console lines there itself, so no log call of ours could hide the token in them.
// That process ends once every writer has closed the streams; when it cannot be started, the
// streams stay as they were.
void redact_standard_streams();

}  // namespace quillcut
