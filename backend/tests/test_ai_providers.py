"""The provider clients against small loopback servers that answer as Ollama, OpenAI and Claude do."""

import json

import pytest

from ai_fakes import FakeProvider
from engine.ai.providers import CompletionRequest, ProviderError, ProviderSettings, complete, list_ollama_models
from script_runs import host_command, run_script
from test_support.processes import free_port

SCRIPT = "ai_provider.py"
KEY = "sk-test-0123456789"


@pytest.fixture
def server():
    fake = FakeProvider()
    yield fake
    fake.close()


# Each provider's real request path, success answer, and what must be in the request it gets.
PROVIDERS = {
    "ollama": ("/api/chat", {"model": "llama3", "message": {"role": "assistant", "content": "um, uh"}, "done": True}),
    "openai": (
        "/chat/completions",
        {"id": "c1", "object": "chat.completion", "choices": [{"index": 0, "message": {"role": "assistant", "content": "um, uh"}}]},
    ),
    "claude": (
        "/v1/messages",
        {"id": "m1", "type": "message", "role": "assistant", "content": [{"type": "text", "text": "um, "}, {"type": "text", "text": "uh"}]},
    ),
}


@pytest.mark.parametrize("provider", PROVIDERS)
def test_completion_sends_the_provider_shape_and_answers_its_text(server, provider):
    path, reply = PROVIDERS[provider]
    server.replies[path] = (200, reply)
    settings = ProviderSettings(provider, model="m-1", api_key=KEY, base_url=server.url + "/")
    answer = complete(settings, CompletionRequest("Which words are fillers?", system_prompt="Be brief.", temperature=0.7))

    assert answer == "um, uh"
    (sent,) = server.requests
    body, headers = sent["body"], sent["headers"]
    assert (sent["method"], sent["path"], body["model"]) == ("POST", path, "m-1")
    user = {"role": "user", "content": "Which words are fillers?"}
    if provider == "claude":
        assert body["messages"] == [user] and body["system"] == "Be brief."
        assert body["max_tokens"] > 0 and body["temperature"] == 0.7
        assert headers["x-api-key"] == KEY and headers["anthropic-version"]
    else:
        assert body["messages"] == [{"role": "system", "content": "Be brief."}, user]
    if provider == "openai":
        assert headers["Authorization"] == f"Bearer {KEY}" and body["temperature"] == 0.7
    if provider == "ollama":
        assert body["stream"] is False and body["options"] == {"temperature": 0.7}
        assert "Authorization" not in headers


@pytest.mark.parametrize(
    ("provider", "status", "reply", "reason"),
    [
        ("ollama", 404, {"error": 'model "llama9" not found, try pulling it first'}, 'Ollama error (404): model "llama9" not found'),
        ("openai", 401, {"error": {"message": f"Incorrect API key provided: {KEY}.", "type": "invalid_request_error"}},
         "OpenAI error (401): Incorrect API key provided: [API key]."),
        ("claude", 529, {"type": "error", "error": {"type": "overloaded_error", "message": "Overloaded"}},
         "Claude error (529): Overloaded"),
        ("openai", 502, b"<html>Bad Gateway</html>", "OpenAI error (502): <html>Bad Gateway</html>"),
        ("ollama", 200, {"error": "out of memory"}, "Ollama error: out of memory"),
        ("openai", 200, {"choices": []}, "OpenAI answered in an unexpected form"),
        ("claude", 200, {"content": []}, "Claude gave no answer text"),
    ],
)
def test_provider_failures_carry_the_provider_message_and_never_the_key(server, provider, status, reply, reason):
    server.replies[PROVIDERS[provider][0]] = (status, reply)
    with pytest.raises(ProviderError) as raised:
        complete(ProviderSettings(provider, api_key=KEY, base_url=server.url), CompletionRequest("hi"))
    assert str(raised.value).startswith(reason)
    assert KEY not in str(raised.value)


# A key as pasted: plain, with spaces around it, with a trailing tab.
PASTED_KEYS = [KEY, f"  {KEY}  ", f"{KEY}\t"]
# Answers that quote what the provider was sent: an error body, an answer of an unexpected form, an
# answer without text, and a proxy that echoes the whole header back.
ECHOES = [
    ("openai", 401, {"error": {"message": f"Incorrect API key provided: {KEY}."}}),
    ("openai", 200, {"choices": [], "echo": KEY}),
    ("openai", 200, {"choices": [{"message": {"content": None, "note": f"Bearer {KEY}"}}]}),
    ("claude", 200, {"content": [], "echo": {"x-api-key": KEY}}),
    ("claude", 400, b"header x-api-key: " + KEY.encode() + b"\t is not allowed"),
]


@pytest.mark.parametrize("pasted", PASTED_KEYS, ids=["plain", "spaced", "tabbed"])
@pytest.mark.parametrize(("provider", "status", "reply"), ECHOES)
def test_no_failure_text_holds_the_key_however_it_was_pasted(server, pasted, provider, status, reply):
    server.replies[PROVIDERS[provider][0]] = (status, reply)
    with pytest.raises(ProviderError) as raised:
        complete(ProviderSettings(provider, api_key=pasted, base_url=server.url), CompletionRequest("hi"))
    assert KEY not in str(raised.value) and "[API key]" in str(raised.value)
    sent = server.requests[0]["headers"]
    assert sent.get("x-api-key", sent.get("Authorization", "").removeprefix("Bearer ")) == KEY


@pytest.mark.parametrize(
    ("settings", "reason"),
    [
        (ProviderSettings("openai"), "OpenAI needs an API key"),
        (ProviderSettings("claude", api_key="  "), "Claude needs an API key"),
        (ProviderSettings("openai", api_key=KEY + "\nX-Injected: 1"), "The OpenAI API key holds characters that cannot be sent"),
        (ProviderSettings("gemini"), "Unknown AI provider 'gemini'; use local, ollama, openai or claude"),
        (ProviderSettings("ollama", base_url="file:///etc/passwd"), "The Ollama address must start with http:// or https://"),
    ],
)
def test_requests_that_cannot_be_sent_fail_before_any_network(server, settings, reason):
    with pytest.raises(ProviderError, match=reason) as raised:
        complete(settings, CompletionRequest("hi"))
    assert KEY not in str(raised.value)
    assert server.requests == []


def test_unreachable_server_says_where_it_looked():
    url = f"http://127.0.0.1:{free_port()}"
    with pytest.raises(ProviderError, match=f"Could not reach Ollama at {url}/api/tags: .*refused"):
        list_ollama_models(url)


def test_ollama_models_are_listed_by_name(server):
    server.replies["/api/tags"] = (200, {"models": [{"name": "llama3:latest", "size": 1}, {"name": "qwen2:7b", "size": 2}]})
    assert list_ollama_models(server.url) == ["llama3:latest", "qwen2:7b"]
    assert server.requests[0]["method"] == "GET"



def test_script_takes_the_key_from_its_environment_and_answers_one_json_object_or_the_reason(server, monkeypatch):
    server.replies["/chat/completions"] = (200, PROVIDERS["openai"][1])
    monkeypatch.setenv("QUILLCUT_API_KEY", KEY)
    done = run_script(SCRIPT, "complete", "hi", "openai", "null", server.url, "null", "0.3")
    assert (done.returncode, json.loads(done.stdout)) == (0, {"response": "um, uh"})
    assert server.requests[0]["body"]["model"] == "gpt-4o" and server.requests[0]["body"]["temperature"] == 0.3

    server.replies["/chat/completions"] = (401, {"error": {"message": f"Incorrect API key provided: {KEY}"}})
    monkeypatch.setenv("QUILLCUT_API_KEY", f" {KEY}\t")
    failed = run_script(SCRIPT, "complete", "hi", "openai", "gpt-4o", server.url, "null", "1")
    assert (failed.returncode, failed.stdout) == (1, "")
    assert "OpenAI error (401): Incorrect API key provided" in failed.stderr and KEY not in failed.stderr

    server.replies["/api/tags"] = (200, {"models": [{"name": "llama3:latest"}]})
    listed = run_script(SCRIPT, "list_ollama_models", server.url)
    assert json.loads(listed.stdout) == {"models": ["llama3:latest"]}


def test_the_host_asks_ollama_with_the_default_model_and_temperature(server):
    server.replies["/api/chat"] = (200, PROVIDERS["ollama"][1])
    done = host_command("ai_complete", {"prompt": "Which words are fillers?", "provider": "ollama", "baseUrl": server.url})
    assert (done.returncode, json.loads(done.stdout or "null")) == (0, "um, uh"), done.stderr
    body = server.requests[0]["body"]
    assert (body["model"], body["options"]) == ("llama3", {"temperature": 0.3})
    assert body["messages"] == [{"role": "user", "content": "Which words are fillers?"}]
