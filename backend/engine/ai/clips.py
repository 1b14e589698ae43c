"""Clip suggestions by a language model, kept only when they fit the media and the wanted length."""

import json
from collections.abc import Callable, Sequence
from dataclasses import dataclass

from engine.ai.answers import MalformedAnswer, json_object, number

SHORTEST, LONGEST = 20.0, 60.0
# A line of the timed transcript given to the model; it reads times from each line's start.
LINE_WORDS = 12

SYSTEM_PROMPT = (
    "You pick the most engaging self-contained passages of a spoken recording for short social media "
    "clips: a strong hook, one complete thought, a satisfying end. Answer only with JSON."
)


@dataclass(frozen=True)
class Word:
    text: str
    start: float
    end: float


@dataclass(frozen=True)
class Clip:
    title: str
    start: float
    end: float
    reason: str


def length_bounds(words: Sequence[Word]) -> tuple[float, float]:
    """Clips last 20 to 60 s, or up to the whole transcript when it is shorter than that."""
    span = words[-1].end - words[0].start
    return (min(SHORTEST, span), min(LONGEST, span)) if span < SHORTEST else (SHORTEST, LONGEST)


def prompt(words: Sequence[Word], target: float) -> str:
    lines = []
    for first in range(0, len(words), LINE_WORDS):
        line = words[first:first + LINE_WORDS]
        lines.append(f"[{line[0].start:.2f}-{line[-1].end:.2f}] " + " ".join(w.text for w in line))
    shortest, longest = length_bounds(words)
    return (
        "Here is a transcript; each line starts with its start and end time in seconds:\n"
        + "\n".join(lines)
        + f"\n\nSuggest up to 5 clips of about {target:.0f} seconds, each between {shortest:.0f} and "
        f"{longest:.0f} seconds long, starting and ending at the times of words above. Answer with a JSON "
        'object {"clips": [{"title": "<short title>", "startTime": <seconds>, "endTime": <seconds>, '
        '"reason": "<why it engages>"}]}.'
    )


def checked(entries: list, words: Sequence[Word]) -> tuple[list[Clip], list[str]]:
    """The suggestions inside the media, in order and of an allowed length; and why the others were left out."""
    shortest, longest = length_bounds(words)
    media_start, media_end = words[0].start, words[-1].end
    clips, refused = [], []
    for entry in entries:
        if not isinstance(entry, dict):
            raise MalformedAnswer(f"A clip is not an object: {json.dumps(entry)[:100]}")
        start, end = number(entry.get("startTime")), number(entry.get("endTime"))
        title = entry.get("title")
        if start is None or end is None:
            refused.append(f"clip without start and end times: {json.dumps(entry)[:100]}")
        elif start < media_start - 0.5 or end > media_end + 0.5 or end <= start:
            refused.append(f"{start:.2f}-{end:.2f} s lies outside the media or ends before it starts")
        elif not shortest - 0.5 <= end - start <= longest + 0.5:
            refused.append(f"{start:.2f}-{end:.2f} s lasts {end - start:.1f} s")
        else:
            reason = entry.get("reason")
            clips.append(Clip(
                title.strip() if isinstance(title, str) and title.strip() else "Clip",
                round(max(start, media_start), 3), round(min(end, media_end), 3),
                reason.strip() if isinstance(reason, str) else "",
            ))
    return clips, refused


def suggest(words: Sequence[Word], target: float, ask: Callable[[str, str], str]) -> list[Clip]:
    """Clip suggestions for a non-empty transcript; `ask`(system prompt, prompt) gives the model's text."""
    entries = json_object(ask(SYSTEM_PROMPT, prompt(words, target)), "clips")
    clips, refused = checked(entries, words)
    if entries and not clips:
        raise MalformedAnswer("The model suggested no usable clip: " + "; ".join(refused[:3]))
    return sorted(clips, key=lambda clip: clip.start)
