"""The AI endpoints against loopback servers speaking the providers' real APIs."""

import json

import pytest

from ai_fakes import KEY, model_says
from service_http import get, post, running_service
from test_support.processes import free_port

WORDS = ["So", "um,", "I", "think", "uh", "we", "like", "ship", "it."]


def _fillers(ai_service, fake_provider, **extra):
    body = {"transcript": " ".join(WORDS), "words": [{"index": i, "word": w} for i, w in enumerate(WORDS)],
            "provider": "openai", "model": "gpt-test", "api_key": KEY, "base_url": fake_provider.url, **extra}
    return post(ai_service[0], "/ai/filler-removal", body)


def test_fillers_are_checked_against_the_words(ai_service, fake_provider):
    entries = [{"index": 1, "word": "um", "reason": "hesitation"}, {"index": 4, "word": "uh", "reason": "hesitation"},
               {"index": 6, "word": "like", "reason": "padding"}, {"index": 3, "word": "um", "reason": "wrong word"},
               {"index": 42, "word": "um", "reason": "past the end"}, {"index": "7", "word": "ship", "reason": "text index"}]
    model_says(fake_provider, "Here you are:\n```json\n" + json.dumps({"fillerWords": entries}) + "\n```")
    answer = _fillers(ai_service, fake_provider, custom_filler_words="basically, frankly")
    assert answer.status == 200
    assert answer.json() == {"fillerWords": [
        {"index": 1, "word": "um,", "reason": "hesitation"}, {"index": 4, "word": "uh", "reason": "hesitation"},
        {"index": 6, "word": "like", "reason": "padding"}, {"index": 7, "word": "ship", "reason": "text index"}]}
    (sent,) = fake_provider.requests
    assert sent["body"]["model"] == "gpt-test"
    assert "basically, frankly" in sent["body"]["messages"][-1]["content"]


def test_ollama_is_asked_at_the_given_address_without_a_key(ai_service, fake_provider):
    model_says(fake_provider, '{"fillerWords": []}', "/api/chat")
    body = {"words": [{"index": 0, "word": "hi"}], "provider": "ollama", "base_url": fake_provider.url}
    answer = post(ai_service[0], "/ai/filler-removal", body)
    assert answer.json() == {"fillerWords": []}
    assert fake_provider.requests[0]["body"]["model"] == "llama3"


@pytest.mark.parametrize(("text", "reason"), [
    ("I found um and uh.", 'did not answer with a JSON object holding "fillerWords"'),
    ('{"fillerWords": [{"index": 1, "word": "um"', 'did not answer with a JSON object holding "fillerWords"'),
    ('{"fillerWords": "um, uh"}', '"fillerWords" is not a list'),
    ('{"fillerWords": [1, 4]}', "A filler entry is not an object"),
])
def test_malformed_model_answers_become_a_clear_error(ai_service, fake_provider, text, reason):
    model_says(fake_provider, text)
    answer = _fillers(ai_service, fake_provider)
    assert answer.status == 502
    assert reason in answer.json()["error"]
    assert len(fake_provider.requests) == 2


def test_provider_refusal_is_passed_on_without_the_key(ai_service, fake_provider):
    fake_provider.replies["/chat/completions"] = (401, {"error": {"message": f"Incorrect API key provided: {KEY}"}})
    answer = _fillers(ai_service, fake_provider)
    assert answer.status == 502
    assert answer.json()["error"].startswith("OpenAI error (401): Incorrect API key provided")
    assert KEY not in answer.body.decode()


@pytest.mark.parametrize(("body", "reason"), [
    ({"words": [{"index": 0, "word": "hi"}], "provider": "gemini"}, "provider: Input should be"),
    ({"words": [], "provider": "ollama"}, "words: List should have at least 1 item"),
    ({"provider": "ollama"}, "words: Field required"),
])
def test_invalid_ai_requests_answer_an_error(ai_service, body, reason):
    answer = post(ai_service[0], "/ai/filler-removal", body)
    assert answer.status == 422
    assert reason in answer.json()["error"]


def _sentences(seconds, length=10.0):
    """Sentences of `length` seconds, words every half second, each ending with a full stop and a pause."""
    words = []
    for i in range(int(seconds / 0.5)):
        start = i * 0.5
        last = (i + 1) * 0.5 % length == 0
        words.append({"index": i, "word": f"w{i}." if last else f"w{i}", "start": start, "end": start + (0.2 if last else 0.4)})
    return words


def _clips(ai_service, fake_provider, clips, seconds=120.0, first=()):
    model_says(fake_provider, json.dumps({"clips": clips}), "/v1/messages", first=first)
    body = {"words": _sentences(seconds), "provider": "claude", "api_key": KEY, "base_url": fake_provider.url,
            "target_duration": 60}
    return post(ai_service[0], "/ai/create-clip", body)


def test_clips_are_fitted_to_whole_sentences_inside_the_media_of_an_allowed_length(ai_service, fake_provider):
    suggestions = [
        {"title": "Second", "startTime": 71.0, "endTime": 108.0, "reason": "good end"},
        {"title": "First", "startTime": "10", "endTime": 33.3, "reason": "hook"},
        {"title": "Too long, made shorter", "startTime": 0, "endTime": 75},
        {"title": "Too short, made longer", "startTime": 42, "endTime": 49},
        {"title": "Past the end", "startTime": 100, "endTime": 130, "reason": ""},
        {"title": "Backwards", "startTime": 50, "endTime": 25, "reason": ""},
        {"title": "Same as Second", "startTime": 70.0, "endTime": 109.0, "reason": ""},
    ]
    answer = _clips(ai_service, fake_provider, suggestions)
    assert answer.status == 200
    assert answer.json() == {"clips": [
        {"title": "Too long, made shorter", "startTime": 0.0, "endTime": 59.7, "reason": ""},
        {"title": "First", "startTime": 10.0, "endTime": 39.7, "reason": "hook"},
        {"title": "Too short, made longer", "startTime": 40.0, "endTime": 69.7, "reason": ""},
        {"title": "Second", "startTime": 70.0, "endTime": 109.7, "reason": "good end"}]}
    assert fake_provider.requests[0]["headers"]["x-api-key"] == KEY


def test_a_transcript_shorter_than_a_clip_allows_one_of_its_length(ai_service, fake_provider):
    answer = _clips(ai_service, fake_provider, [{"title": "All", "startTime": 0, "endTime": 7.4, "reason": "whole"}], seconds=8)
    assert answer.json()["clips"] == [{"title": "All", "startTime": 0.0, "endTime": 7.9, "reason": "whole"}]


@pytest.mark.parametrize(("first", "reason"), [
    ("Here are some clips about the budget.", 'The model did not answer with a JSON object holding "clips"'),
    ('{"clips": [{"startTime": 0, "endTime": 30, "reason": "no title"}]}', "a clip has no title"),
    ('{"clips": [{"title": "No times", "startTime": "soon", "endTime": 30}]}', "a clip has no start and end times"),
    ('{"clips": [{"title": "Far away", "startTime": 500, "endTime": 530}]}', "the model suggested no usable clip: 500.00-530.00 s"),
])
def test_a_malformed_answer_is_asked_for_again_once_with_the_reason(ai_service, fake_provider, first, reason):
    answer = _clips(ai_service, fake_provider, [{"title": "Fine", "startTime": 20, "endTime": 49.7}], first=(first,))
    assert answer.json() == {"clips": [{"title": "Fine", "startTime": 20.0, "endTime": 49.7, "reason": ""}]}
    asked, again = (request["body"]["messages"][-1]["content"] for request in fake_provider.requests)
    assert again.startswith(asked) and f"Your last answer could not be used: {reason}" in again


def test_a_second_malformed_answer_is_reported_saying_what_to_do(ai_service, fake_provider):
    answer = _clips(ai_service, fake_provider, [{"title": "Too long", "startTime": 0, "endTime": 100}], seconds=8,
                    first=("No clips today.",))
    assert answer.status == 502
    assert answer.json()["error"] == (
        "The AI model answered twice in a form that could not be used (the model suggested no usable clip: 0.00-100.00 s lies "
        "outside the media or ends before it starts). Choose Retry to ask again; if it keeps failing, choose a larger model or "
        "another AI provider in Settings.")
    assert len(fake_provider.requests) == 2


def test_chapters_are_titled_one_at_a_time_from_what_is_said_in_each(ai_service, fake_provider):
    model_says(fake_provider, '{"title": "Budget news"}', first=('{"title": ""}',))
    body = {"words": _sentences(60), "provider": "openai", "api_key": KEY, "base_url": fake_provider.url,
            "chapters": [{"start": 0, "end": 30}, {"start": 30, "end": 60}, {"start": 60, "end": 90}]}
    answer = post(ai_service[0], "/ai/chapter-titles", body)
    assert answer.json() == {"titles": ["Budget news", "Budget news", None]}
    prompts = [request["body"]["messages"][-1]["content"] for request in fake_provider.requests]
    assert len(prompts) == 3 and "w0 w1" in prompts[0] and "w60" in prompts[2] and "w59." not in prompts[2]


def test_ollama_models_are_listed_from_the_configured_instance(ai_service, fake_provider):
    fake_provider.replies["/api/tags"] = (200, {"models": [{"name": "llama3:latest"}, {"name": "qwen2:0.5b"}]})
    answer = get(ai_service[0], "/ai/ollama-models")
    assert answer.json() == {"models": ["llama3:latest", "qwen2:0.5b"]}


def test_an_unreachable_ollama_is_an_error():
    with running_service({"OLLAMA_HOST": f"127.0.0.1:{free_port()}"}) as (url, _):
        answer = get(url, "/ai/ollama-models")
    assert answer.status == 502
    assert answer.json()["error"].startswith("Could not reach Ollama")
