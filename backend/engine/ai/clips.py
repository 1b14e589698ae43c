"""Clip suggestions by a language model that reads the whole transcript: each suggestion is read
strictly, then fitted to whole sentences of the allowed length inside the media."""

import json
from collections.abc import Sequence
from dataclasses import dataclass

from engine.ai.answers import Ask, MalformedAnswer, json_object, number, read_asked
from engine.ai.sentences import Sentence, Word, fitted, length_bounds, sentences

SHORTEST, LONGEST = 20.0, 60.0
MOST = 5
"""Suggestions at most."""
# A suggestion may reach this far past the media's ends, as models round the times they read.
_SLACK = 0.5

SYSTEM_PROMPT = (
    "You pick the most engaging self-contained passages of a spoken recording for short social media "
    "clips: a strong hook, one complete thought, a satisfying end. Answer only with JSON."
)


@dataclass(frozen=True)
class Clip:
    title: str
    start: float
    end: float
    reason: str


def prompt(found: Sequence[Sentence], target: float, bounds: tuple[float, float]) -> str:
    lines = "\n".join(f"[{s.start:.2f}-{s.end:.2f}] {s.text}" for s in found)
    shortest, longest = bounds
    return (
        "Here is a transcript, one sentence per line; each line starts with the sentence's start and end time in seconds:\n"
        f"{lines}\n\nSuggest up to {MOST} clips of about {target:.0f} seconds, each between {shortest:.0f} and {longest:.0f} "
        "seconds long, starting at the start of a sentence above and ending at the end of one. Answer with a JSON "
        'object {"clips": [{"title": "<short title>", "startTime": <seconds>, "endTime": <seconds>, '
        '"reason": "<why it engages>"}]}.'
    )


def _entry(entry: object) -> Clip:
    """One suggestion as the model wrote it; anything but the asked-for form makes the answer malformed."""
    if not isinstance(entry, dict):
        raise MalformedAnswer(f"a clip is not an object: {json.dumps(entry)[:100]}")
    start, end = number(entry.get("startTime")), number(entry.get("endTime"))
    title, reason = entry.get("title"), entry.get("reason", "")
    if start is None or end is None:
        raise MalformedAnswer(f"a clip has no start and end times in seconds: {json.dumps(entry)[:100]}")
    if not isinstance(title, str) or not title.strip():
        raise MalformedAnswer(f"a clip has no title: {json.dumps(entry)[:100]}")
    if not isinstance(reason, str):
        raise MalformedAnswer(f"a clip's reason is not a text: {json.dumps(entry)[:100]}")
    return Clip(" ".join(title.split()), start, end, reason.strip())


def read_clips(answer: str, found: Sequence[Sentence], bounds: tuple[float, float]) -> list[Clip]:
    """The suggestions of an answer on whole sentences, in time order, each stretch once. Suggestions
    outside the media, or with no stretch of an allowed length near them, are left out; when the model
    suggested clips and none is left, the answer is malformed."""
    suggested = [_entry(entry) for entry in json_object(answer, "clips")]
    clips: dict[tuple[float, float], Clip] = {}
    refused = []
    for clip in suggested:
        stretch = fitted(found, clip.start, clip.end, *bounds)
        if clip.start < found[0].start - _SLACK or clip.end > found[-1].end + _SLACK or clip.end <= clip.start:
            refused.append(f"{clip.start:.2f}-{clip.end:.2f} s lies outside the media or ends before it starts")
        elif stretch is None:
            refused.append(f"{clip.start:.2f}-{clip.end:.2f} s has no stretch of whole sentences "
                           f"{bounds[0]:.0f} to {bounds[1]:.0f} s long near it")
        else:
            span = (stretch.start(found), stretch.end(found))
            clips.setdefault(span, Clip(clip.title, *span, clip.reason))
    if suggested and not clips:
        raise MalformedAnswer("the model suggested no usable clip: " + "; ".join(refused[:3]))
    return sorted(clips.values(), key=lambda clip: clip.start)[:MOST]


def suggest(words: Sequence[Word], target: float, ask: Ask) -> list[Clip]:
    """Clip suggestions for a non-empty transcript in time order."""
    found = sentences(words)
    bounds = length_bounds(found, SHORTEST, LONGEST)
    return read_asked(ask, SYSTEM_PROMPT, prompt(found, target, bounds), lambda answer: read_clips(answer, found, bounds))
