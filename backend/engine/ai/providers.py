"""The language-model providers: the local model run in this process, and clients of Ollama's HTTP
API, OpenAI chat completions and Claude messages.

Each call sends one prompt and answers the model's text. A provider that refuses answers with its
own message, and an unreachable server with the system's reason; API keys travel only in request
headers and are cut out of every message, so no failure can show one.
"""

import http.client
import json
import math
import urllib.error
import urllib.parse
import urllib.request
from dataclasses import dataclass, field
from typing import Any

from engine.ai import language_models, local_model
from engine.base.errors import EngineError
from engine.models.places import Places

DEFAULT_OLLAMA_URL = "http://localhost:11434"
OPENAI_URL = "https://api.openai.com/v1"
CLAUDE_URL = "https://api.anthropic.com"
CLAUDE_API_VERSION = "2023-06-01"

DEFAULT_MODELS = {"local": language_models.DEFAULT, "ollama": "llama3", "openai": "gpt-4o", "claude": "claude-sonnet-4-20250514"}
PROVIDERS = tuple(DEFAULT_MODELS)
"""The providers there are; the local model, which needs nothing set up, first."""

# Local models on a CPU can take minutes before their first byte; a listing is quick or broken.
COMPLETION_TIMEOUT_SECONDS = 900.0
LISTING_TIMEOUT_SECONDS = 15.0


class ProviderError(EngineError):
    """A provider refused or could not be reached; the message says which and why."""


@dataclass(frozen=True)
class ProviderSettings:
    """Which provider to ask and how to reach it."""

    provider: str
    """"local", "ollama", "openai" or "claude"."""
    model: str | None = None
    """The model's name; the provider's usual default when not given."""
    api_key: str | None = field(default=None, repr=False)
    """Needed by OpenAI and Claude; never shown. Trimmed here, where it enters, as a pasted key often
    carries a space or tab that the header must not."""
    base_url: str | None = None
    """The server's address; each provider's public (or local, for Ollama) address when not given."""

    def __post_init__(self) -> None:
        object.__setattr__(self, "api_key", (self.api_key or "").strip() or None)


@dataclass(frozen=True)
class CompletionRequest:
    """One prompt and how to answer it."""

    prompt: str
    system_prompt: str | None = None
    temperature: float = 0.3
    max_tokens: int = 4096
    """Upper bound of the answer's length; only Claude's API requires it."""
    answer_start: str = ""
    """The beginning of the answer, which the local model goes on from; the other providers write their
    whole answer, and the reader of answers finds the JSON in either."""


def redact(text: str, secrets: tuple[str, ...]) -> str:
    """`text` with every secret cut out, longest first so a header value holding the key goes whole."""
    for secret in sorted(filter(None, secrets), key=len, reverse=True):
        text = text.replace(secret, "[API key]")
    return text


def _base(url: str | None, default: str, name: str) -> str:
    base = (url or default).strip().rstrip("/")
    # Only web addresses: urllib would otherwise read local files for a "file:" address.
    if urllib.parse.urlsplit(base).scheme not in ("http", "https"):
        raise ProviderError(f"The {name} address must start with http:// or https://, got {base!r}")
    return base


def _provider_message(body: bytes) -> str | None:
    """The reason a provider gives in its error body: {"error": "..."} or {"error": {"message": "..."}}."""
    try:
        parsed = json.loads(body)
    except ValueError:
        text = body.decode("utf-8", errors="replace").strip()
        return text[:500] or None
    if not isinstance(parsed, dict):
        return None
    error = parsed.get("error")
    if isinstance(error, dict):
        error = error.get("message")
    message = error or parsed.get("message") or parsed.get("detail")
    return message if isinstance(message, str) else None


def _exchange(name: str, url: str, body: dict | None, headers: dict[str, str], timeout: float) -> Any:
    """One JSON request; every failure becomes a ProviderError (the caller cuts the secrets out)."""
    data = None if body is None else json.dumps(body).encode("utf-8")
    request = urllib.request.Request(url, data=data, headers={"Content-Type": "application/json", **headers})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            answer = response.read()
    except urllib.error.HTTPError as failure:
        reason = _provider_message(failure.read()) or failure.reason
        raise ProviderError(f"{name} error ({failure.code}): {reason}") from None
    except (urllib.error.URLError, http.client.HTTPException, OSError, ValueError) as failure:
        reason = getattr(failure, "reason", failure)
        raise ProviderError(f"Could not reach {name} at {url}: {reason}") from None
    try:
        parsed = json.loads(answer)
    except ValueError:
        raise ProviderError(f"{name} answered something that is not JSON: {answer[:200]!r}") from None
    if isinstance(parsed, dict) and parsed.get("error"):
        raise ProviderError(f"{name} error: {_provider_message(answer)}")
    return parsed


def _key_headers(name: str, key: str | None, header: str, prefix: str = "") -> dict[str, str]:
    if not key:
        raise ProviderError(f"{name} needs an API key")
    if any(ord(char) < 32 or ord(char) == 127 for char in key):
        raise ProviderError(f"The {name} API key holds characters that cannot be sent")
    return {header: prefix + key}


def _messages(request: CompletionRequest, with_system: bool) -> list[dict[str, str]]:
    system = [{"role": "system", "content": request.system_prompt}] if with_system and request.system_prompt else []
    return [*system, {"role": "user", "content": request.prompt}]


def _pick(answer: Any, name: str, *path: Any) -> Any:
    """The member at `path` of a provider's answer, or a clear failure naming the provider."""
    value = answer
    for step in path:
        try:
            value = value[step]
        except (KeyError, IndexError, TypeError):
            raise ProviderError(f"{name} answered in an unexpected form: {json.dumps(answer)[:300]}") from None
    return value


def _ollama(settings: ProviderSettings, model: str, request: CompletionRequest, timeout: float) -> str:
    base = _base(settings.base_url, DEFAULT_OLLAMA_URL, "Ollama")
    body = {
        "model": model,
        "messages": _messages(request, with_system=True),
        "stream": False,
        "options": {"temperature": request.temperature},
    }
    answer = _exchange("Ollama", f"{base}/api/chat", body, {}, timeout)
    return _pick(answer, "Ollama", "message", "content")


def _openai(settings: ProviderSettings, model: str, request: CompletionRequest, timeout: float) -> str:
    headers = _key_headers("OpenAI", settings.api_key, "Authorization", "Bearer ")
    base = _base(settings.base_url, OPENAI_URL, "OpenAI")
    body = {"model": model, "messages": _messages(request, with_system=True), "temperature": request.temperature}
    answer = _exchange("OpenAI", f"{base}/chat/completions", body, headers, timeout)
    text = _pick(answer, "OpenAI", "choices", 0, "message", "content")
    if not isinstance(text, str):
        raise ProviderError(f"OpenAI gave no answer text: {_pick(answer, 'OpenAI', 'choices', 0, 'message')}")
    return text


def _claude(settings: ProviderSettings, model: str, request: CompletionRequest, timeout: float) -> str:
    headers = {**_key_headers("Claude", settings.api_key, "x-api-key"), "anthropic-version": CLAUDE_API_VERSION}
    base = _base(settings.base_url, CLAUDE_URL, "Claude")
    body = {
        "model": model,
        "max_tokens": request.max_tokens,
        "messages": _messages(request, with_system=False),
        "temperature": request.temperature,
    }
    if request.system_prompt:
        body["system"] = request.system_prompt
    answer = _exchange("Claude", f"{base}/v1/messages", body, headers, timeout)
    blocks = _pick(answer, "Claude", "content")
    texts = [block["text"] for block in blocks if isinstance(block, dict) and block.get("type") == "text"]
    if not texts:
        raise ProviderError(f"Claude gave no answer text: {json.dumps(answer)[:300]}")
    return "".join(texts)


def local_model_of(settings: ProviderSettings) -> local_model.LocalModel:
    """The local model the settings name, loaded; one that is not on this machine yet is refused."""
    name = settings.model or language_models.DEFAULT
    try:
        folder = language_models.present_model(name, Places.of())
    except EngineError as unknown:
        raise ProviderError(str(unknown)) from None
    if folder is None:
        raise ProviderError(f'The local model "{name}" is not on this machine yet: choose the AI tool again to download it, '
                            "or choose another AI provider in Settings")
    try:
        return local_model.loaded(folder)
    except EngineError as failure:
        raise ProviderError(str(failure)) from None


def _local(settings: ProviderSettings, model: str, request: CompletionRequest, timeout: float) -> str:
    return local_model_of(settings).answer(request.system_prompt or "", request.prompt, request.answer_start)


_CLIENTS = {"local": _local, "ollama": _ollama, "openai": _openai, "claude": _claude}


def complete(settings: ProviderSettings, request: CompletionRequest, timeout: float = COMPLETION_TIMEOUT_SECONDS) -> str:
    """Sends the prompt to the provider's model and answers the model's text."""
    provider = settings.provider.strip().lower()
    if provider not in _CLIENTS:
        raise ProviderError(f"Unknown AI provider {settings.provider!r}; use local, ollama, openai or claude")
    if not math.isfinite(request.temperature):
        raise ProviderError(f"The temperature must be a number, got {request.temperature}")
    model = settings.model or DEFAULT_MODELS[provider]
    try:
        return _CLIENTS[provider](settings, model, request, timeout)
    except ProviderError as failure:
        # Every failure path, including the ones that quote the provider's answer, passes here: a
        # provider or proxy may echo the key or the whole header back.
        secrets = (settings.api_key or "", f"Bearer {settings.api_key}" if settings.api_key else "")
        raise ProviderError(redact(str(failure), secrets)) from None


def list_ollama_models(base_url: str | None = None, timeout: float = LISTING_TIMEOUT_SECONDS) -> list[str]:
    """The names of the models an Ollama server holds, as it lists them."""
    base = _base(base_url, DEFAULT_OLLAMA_URL, "Ollama")
    answer = _exchange("Ollama", f"{base}/api/tags", None, {}, timeout)
    models = _pick(answer, "Ollama", "models")
    return [model["name"] for model in models if isinstance(model, dict) and isinstance(model.get("name"), str)]
