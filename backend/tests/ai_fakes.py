"""Stand-ins for the AI providers: a loopback server answering as they do, and what it is told to say."""

from test_support.loopback_server import LoopbackServer

KEY = "sk-secret-key-000111"
"""The API key the service tests send; it must never show in the service's log."""


class FakeProvider(LoopbackServer):
    """A loopback server that records each request and answers with the reply set for its path."""

    def __init__(self):
        self.replies: dict[str, tuple[int, object]] = {}
        self.later: dict[str, list[tuple[int, object]]] = {}
        """Replies for the following requests to a path, in turn, before its reply in `replies`."""
        self.requests: list[dict] = []
        super().__init__(self._handle)

    def _handle(self, method, path, headers, body):
        self.requests.append({"method": method, "path": path, "headers": headers, "body": body})
        if self.later.get(path):
            return self.later[path].pop(0)
        return self.replies.get(path, (404, {"error": "no such route"}))


def _reply(text: str, path: str) -> tuple[int, object]:
    if path == "/chat/completions":
        return 200, {"choices": [{"index": 0, "message": {"role": "assistant", "content": text}}]}
    if path == "/api/chat":
        return 200, {"message": {"role": "assistant", "content": text}, "done": True}
    return 200, {"content": [{"type": "text", "text": text}]}


def model_says(provider: FakeProvider, text: str, path: str = "/chat/completions", *, first: tuple[str, ...] = ()) -> None:
    """Makes the provider's model answer `text` at `path`, in that provider's answer shape, after
    answering the texts of `first` in turn."""
    provider.requests.clear()
    provider.later[path] = [_reply(earlier, path) for earlier in first]
    provider.replies[path] = _reply(text, path)
