"""Language-model requests: the models of an Ollama server, and one prompt answered by Ollama, OpenAI or Claude.

The API key comes from the environment variable QUILLCUT_API_KEY, never from the argument list,
which every local user can read while the script runs.
"""

import os

from engine.ai.providers import CompletionRequest, ProviderSettings
from engine.ai.providers import complete as complete_prompt
from engine.ai.providers import list_ollama_models as ollama_models
from engine.base.errors import EngineError
from engine.base.script import main, optional

DEFAULT_TEMPERATURE = 0.3
API_KEY_VARIABLE = "QUILLCUT_API_KEY"


def list_ollama_models(base_url: str) -> dict:
    return {"models": ollama_models(optional(base_url) or None)}


def _temperature(text: str) -> float:
    given = optional(text)
    try:
        return DEFAULT_TEMPERATURE if given is None else float(given)
    except ValueError:
        raise EngineError(f"temperature must be a number, got {given!r}") from None


def complete(prompt: str, provider: str, model: str, base_url: str, system_prompt: str, temperature: str) -> dict:
    settings = ProviderSettings(
        provider=provider,
        model=optional(model) or None,
        api_key=os.environ.get(API_KEY_VARIABLE),
        base_url=optional(base_url) or None,
    )
    request = CompletionRequest(prompt=prompt, system_prompt=optional(system_prompt) or None, temperature=_temperature(temperature))
    return {"response": complete_prompt(settings, request)}


if __name__ == "__main__":
    main({"list_ollama_models": list_ollama_models, "complete": complete})
