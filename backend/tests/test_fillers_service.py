"""POST /ai/filler-removal without a provider, with one that is not there, and with one that adds to the offline result."""

import pytest

from ai_fakes import KEY, model_says
from service_http import post
from test_support.processes import free_port

WORDS = ["So", "um,", "I", "I", "think", "we", "like", "ship", "it.", "five", "five"]
NUMBERED = [{"index": i, "word": w} for i, w in enumerate(WORDS)]
OFFLINE = [{"index": 1, "word": "um,", "reason": "hesitation"}, {"index": 2, "word": "I", "reason": "repeated word"},
           {"index": 9, "word": "five", "reason": "possible repetition", "possible": True}]


def test_no_provider_answers_the_offline_fillers(ai_service):
    answer = post(ai_service[0], "/ai/filler-removal", {"words": NUMBERED, "custom_filler_words": "ship it"})
    assert answer.status == 200
    assert answer.json() == {"fillerWords": sorted([*OFFLINE, {"index": 7, "word": "ship", "reason": "custom filler word"},
                                                    {"index": 8, "word": "it.", "reason": "custom filler word"}],
                                                   key=lambda entry: entry["index"])}


@pytest.mark.parametrize(("provider_members", "reason"), [
    ({"provider": "ollama", "base_url": f"http://127.0.0.1:{free_port()}"}, "Could not reach Ollama at http://127.0.0.1:"),
    ({"provider": "openai"}, "OpenAI needs an API key"),
    ({"provider": "claude", "api_key": "  "}, "Claude needs an API key"),
])
def test_a_provider_that_is_not_there_is_reported_beside_the_offline_fillers(ai_service, provider_members, reason):
    answer = post(ai_service[0], "/ai/filler-removal", {"words": NUMBERED, **provider_members})
    assert answer.status == 200
    assert answer.json()["fillerWords"] == OFFLINE
    assert answer.json()["providerUnavailable"].startswith(reason)


def test_a_provider_adds_what_only_a_model_can_judge(ai_service, fake_provider):
    # The model also names word 1, with its own reason: the offline finding is kept.
    model_says(fake_provider, '{"fillerWords": [{"index": 6, "word": "like", "reason": "padding"}, '
                          '{"index": 1, "word": "um", "reason": "sound"}]}')
    body = {"words": NUMBERED, "provider": "openai", "api_key": KEY, "base_url": fake_provider.url}
    answer = post(ai_service[0], "/ai/filler-removal", body)
    assert answer.json() == {"fillerWords": sorted([*OFFLINE, {"index": 6, "word": "like", "reason": "padding"}],
                                                   key=lambda entry: entry["index"])}


def test_a_provider_that_answers_wrongly_is_still_an_error(ai_service, fake_provider):
    fake_provider.replies["/chat/completions"] = (500, {"error": {"message": "overloaded"}})
    body = {"words": NUMBERED, "provider": "openai", "api_key": KEY, "base_url": fake_provider.url}
    answer = post(ai_service[0], "/ai/filler-removal", body)
    assert answer.status == 502
    assert answer.json()["error"] == "OpenAI error (500): overloaded"
