"""The AI tools: filler words, clip suggestions, chapter titles and the Ollama model list. Failures answer {"error": ...}."""

import os
import re
from typing import Literal

from fastapi import APIRouter, HTTPException
from pydantic import Field

from engine.ai import chapter_titles, clips, filler_rules, fillers, local_clips
from engine.ai.answers import MalformedAnswer
from engine.ai.providers import (
    PROVIDERS,
    CompletionRequest,
    ProviderError,
    ProviderSettings,
    complete,
    list_ollama_models,
    local_model_of,
)
from engine.ai.sentences import Word
from service.answer_model import AnswerModel
from service.request_model import RequestModel

router = APIRouter(prefix="/ai")

# The provider failures that mean there is no provider to ask (none reachable, or no key given),
# rather than one that answered wrongly.
_NO_PROVIDER = re.compile(r"^Could not reach |needs an API key$")


Provider = Literal[PROVIDERS]


class ProviderChoice(RequestModel):
    provider: Provider
    """"local" is the model that runs on this machine; it must be made ready first (/ai/local-models/jobs)."""
    model: str | None = None
    api_key: str | None = Field(default=None, repr=False)
    base_url: str | None = None

    def settings(self) -> ProviderSettings:
        return ProviderSettings(self.provider, self.model or None, self.api_key or None, self.base_url or None)

    def ask_provider(self, system_prompt: str, prompt: str, answer_start: str = "") -> str:
        """The model's text; a provider's failure is raised as it is."""
        return complete(self.settings(), CompletionRequest(prompt, system_prompt=system_prompt, answer_start=answer_start))

    def ask(self, system_prompt: str, prompt: str, answer_start: str = "") -> str:
        try:
            return self.ask_provider(system_prompt, prompt, answer_start)
        except ProviderError as failure:
            raise HTTPException(502, str(failure)) from None


class NumberedWord(RequestModel):
    index: int
    word: str


class FillerRequest(ProviderChoice):
    # Hesitations and repetitions are found without a provider; one is asked only when named.
    provider: Provider | None = None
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


class ChapterSpan(RequestModel):
    start: float
    end: float


class ChapterTitlesRequest(ProviderChoice):
    words: list[TimedWord] = Field(min_length=1)
    chapters: list[ChapterSpan] = Field(min_length=1)
    """Each chapter's start and end in seconds, as the markers part the media."""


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


class ChapterTitles(AnswerModel):
    titles: list[str | None]
    """One per chapter asked for, in order; null for a chapter in which nothing is said."""


class OllamaModels(AnswerModel):
    models: list[str]


def _model_answer(work):
    try:
        return work()
    except (MalformedAnswer, ProviderError) as failure:
        raise HTTPException(502, str(failure)) from None


def _timed(words: list[TimedWord]) -> list[Word]:
    return [Word(w.word, w.start, w.end) for w in sorted(words, key=lambda w: w.start)]


# The small local model finds no filler that the rules miss, and would read a long transcript for
# minutes: with it chosen, the rules answer alone.
_LOCAL_FILLERS = "The local model does not look for filler words beyond hesitations and repeated words"


# Unset members stay out of the answer: the editor tells a missing provider by its reason being there.
@router.post("/filler-removal", response_model_exclude_unset=True)
def filler_removal(request: FillerRequest) -> FillerAnswer:
    """Fillers found offline, with those a named provider adds; a provider that is not there is
    reported beside the offline result, so the tab works without one."""
    numbered = [(word.index, word.word) for word in request.words]
    found = filler_rules.detect(numbered, request.custom_filler_words)
    unavailable = {}
    if request.provider == "local":
        unavailable["providerUnavailable"] = _LOCAL_FILLERS
    elif request.provider:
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
    """Suggestions on whole sentences, 20 to 60 s long (or the whole media when it is shorter)."""
    words = _timed(request.words)
    if request.provider == "local":
        found = _model_answer(lambda: local_clips.suggest(words, local_model_of(request.settings())))
    else:
        found = _model_answer(lambda: clips.suggest(words, request.target_duration, request.ask))
    return ClipSuggestions(
        clips=[ClipSuggestion(title=c.title, startTime=c.start, endTime=c.end, reason=c.reason) for c in found]
    )


@router.post("/chapter-titles")
def suggest_chapter_titles(request: ChapterTitlesRequest) -> ChapterTitles:
    spans = [(chapter.start, chapter.end) for chapter in request.chapters]
    return ChapterTitles(titles=_model_answer(lambda: chapter_titles.suggest(_timed(request.words), spans, request.ask)))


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
