"""The AI tools: filler words, clip suggestions and the Ollama model list. Failures answer {"error": ...}."""

import os
import re
from typing import Literal

from fastapi import APIRouter, HTTPException
from pydantic import Field

from engine.ai import clips, filler_rules, fillers
from engine.ai.answers import MalformedAnswer
from engine.ai.providers import CompletionRequest, ProviderError, ProviderSettings, complete, list_ollama_models
from service.answer_model import AnswerModel
from service.request_model import RequestModel

router = APIRouter(prefix="/ai")

# The provider failures that mean there is no provider to ask (none reachable, or no key given),
# rather than one that answered wrongly.
_NO_PROVIDER = re.compile(r"^Could not reach |needs an API key$")


class ProviderChoice(RequestModel):
    provider: Literal["ollama", "openai", "claude"]
    model: str | None = None
    api_key: str | None = Field(default=None, repr=False)
    base_url: str | None = None

    def ask_provider(self, system_prompt: str, prompt: str) -> str:
        """The model's text; a provider's failure is raised as it is."""
        settings = ProviderSettings(self.provider, self.model or None, self.api_key or None, self.base_url or None)
        return complete(settings, CompletionRequest(prompt, system_prompt=system_prompt))

    def ask(self, system_prompt: str, prompt: str) -> str:
        try:
            return self.ask_provider(system_prompt, prompt)
        except ProviderError as failure:
            raise HTTPException(502, str(failure)) from None


class NumberedWord(RequestModel):
    index: int
    word: str


class FillerRequest(ProviderChoice):
    # Hesitations and repetitions are found without a provider; one is asked only when named.
    provider: Literal["ollama", "openai", "claude"] | None = None
    transcript: str = ""
    words: list[NumberedWord] = Field(min_length=1)
    custom_filler_words: str = ""


class TimedWord(NumberedWord):
    start: float
    end: float


class ClipRequest(ProviderChoice):
    transcript: str = ""
    words: list[TimedWord] = Field(min_length=1)
    target_duration: float = Field(default=60, gt=0)


class FoundFiller(AnswerModel):
    index: int
    word: str
    reason: str


class FillerAnswer(AnswerModel):
    fillerWords: list[FoundFiller]
    providerUnavailable: str | None = None
    """Why the named provider could not be asked; absent when it was, or when none was named."""


class ClipSuggestion(AnswerModel):
    title: str
    startTime: float
    endTime: float
    reason: str


class ClipSuggestions(AnswerModel):
    clips: list[ClipSuggestion]


class OllamaModels(AnswerModel):
    models: list[str]


def _model_answer(work):
    try:
        return work()
    except MalformedAnswer as failure:
        raise HTTPException(502, str(failure)) from None


# Unset members stay out of the answer: the editor tells a missing provider by its reason being there.
@router.post("/filler-removal", response_model_exclude_unset=True)
def filler_removal(request: FillerRequest) -> FillerAnswer:
    """Fillers found offline, with those a named provider adds; a provider that is not there is
    reported beside the offline result, so the tab works without one."""
    numbered = [(word.index, word.word) for word in request.words]
    found = filler_rules.detect(numbered, request.custom_filler_words)
    unavailable = {}
    if request.provider:
        try:
            found = fillers.merged(found, fillers.detect(numbered, request.custom_filler_words, request.ask_provider))
        except ProviderError as failure:
            if not _NO_PROVIDER.search(str(failure)):
                raise HTTPException(502, str(failure)) from None
            unavailable["providerUnavailable"] = str(failure)
        except MalformedAnswer as failure:
            raise HTTPException(502, str(failure)) from None
    return FillerAnswer(fillerWords=[FoundFiller(index=f.index, word=f.word, reason=f.reason) for f in found], **unavailable)


@router.post("/create-clip")
def create_clip(request: ClipRequest) -> ClipSuggestions:
    words = [clips.Word(w.word, w.start, w.end) for w in sorted(request.words, key=lambda w: w.start)]
    found = _model_answer(lambda: clips.suggest(words, request.target_duration, request.ask))
    return ClipSuggestions(
        clips=[ClipSuggestion(title=c.title, startTime=c.start, endTime=c.end, reason=c.reason) for c in found]
    )


def _ollama_address() -> str | None:
    """Ollama's own OLLAMA_HOST setting names the instance to list; it may lack the scheme."""
    host = os.environ.get("OLLAMA_HOST", "").strip()
    if host and "://" not in host:
        host = f"http://{host}"
    return host or None


@router.get("/ollama-models")
def ollama_models() -> OllamaModels:
    try:
        return OllamaModels(models=list_ollama_models(_ollama_address()))
    except ProviderError as failure:
        raise HTTPException(502, str(failure)) from None
