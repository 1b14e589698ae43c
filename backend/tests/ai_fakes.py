"""Stand-ins for the AI providers: a loopback server answering as they do, and what it is told to say."""

from test_support.loopback_server import LoopbackServer

KEY = "sk-secret-key-000111"
"""The API key the service tests send; it must never show in the service's log."""


class FakeProvider(LoopbackServer):
    """A loopback server that records each request and answers with the reply set for its path."""

    def __init__(self):
        self.replies: dict[str, tuple[int, object]] = {}
        self.requests: list[dict] = []
        super().__init__(self._handle)

    def _handle(self, method, path, headers, body):
        self.requests.append({"method": method, "path": path, "headers": headers, "body": body})
        return self.replies.get(path, (404, {"error": "no such route"}))


def model_says(provider: FakeProvider, text: str, path: str = "/chat/completions") -> None:
    """Makes the provider's model answer `text` at `path`, in that provider's answer shape."""
    provider.requests.clear()
    if path == "/chat/completions":
        reply = {"choices": [{"index": 0, "message": {"role": "assistant", "content": text}}]}
    elif path == "/api/chat":
        reply = {"message": {"role": "assistant", "content": text}, "done": True}
    else:
        reply = {"content": [{"type": "text", "text": text}]}
    provider.replies[path] = (200, reply)
