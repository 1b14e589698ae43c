"""Speaker labels for a transcript: who speaks when (by pyannote, or by the offline pass), laid onto the words.

Each word takes the speaker whose turn covers most of it, or the nearest turn when it falls in a
gap; segments are split where the speaker changes, so every segment has one speaker.
"""

import inspect
import math
import tempfile
from bisect import bisect_left
from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from engine.base.errors import EngineError
from engine.base.extras import importable
from engine.media.ffmpeg import probe, run_ffmpeg

PIPELINE = "pyannote/speaker-diarization-3.1"


@dataclass(frozen=True)
class Turn:
    """One stretch of one speaker's voice."""

    start: float
    end: float
    speaker: str


def named_by_appearance(turns: Sequence[Turn]) -> list[Turn]:
    """Turns in time order, their speakers renamed "Speaker 1", "Speaker 2"... in order of first voice."""
    ordered = sorted(turns, key=lambda turn: (turn.start, turn.end))
    names: dict[str, str] = {}
    for turn in ordered:
        names.setdefault(turn.speaker, f"Speaker {len(names) + 1}")
    return [Turn(turn.start, turn.end, names[turn.speaker]) for turn in ordered]


class _Timeline:
    """Turns sorted by start, found quickly for any span."""

    def __init__(self, turns: Sequence[Turn]) -> None:
        self.turns = sorted(turns, key=lambda turn: turn.start)
        self.starts = [turn.start for turn in self.turns]
        self.longest = max((turn.end - turn.start for turn in self.turns), default=0.0)

    def speaker_at(self, start: float, end: float) -> str | None:
        # Only turns starting within one longest turn before the span can reach into it.
        first, last = bisect_left(self.starts, start - self.longest), bisect_left(self.starts, end)
        overlaps = [(min(end, turn.end) - max(start, turn.start), turn) for turn in self.turns[first:last]]
        best = max(overlaps, key=lambda pair: pair[0], default=None)
        if best is not None and best[0] > 0:
            return best[1].speaker
        nearest = min(self.turns, key=lambda turn: max(turn.start - end, start - turn.end), default=None)
        return nearest.speaker if nearest else None


def _time(record: Mapping[str, Any], key: str, what: str) -> float:
    value = record.get(key)
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise EngineError(f"{what} has no {key} time")
    return float(value)


def _labelled_word(word: Any, timeline: _Timeline, what: str) -> dict:
    if not isinstance(word, Mapping) or not isinstance(word.get("word"), str):
        raise EngineError(f"{what} is not a word with its text")
    start, end = _time(word, "start", what), _time(word, "end", what)
    labelled = {"word": word["word"], "start": start, "end": end, "confidence": word.get("confidence", 0.0),
                **({"unaligned": True} if word.get("unaligned") is True else {})}
    speaker = timeline.speaker_at(start, end)
    return {**labelled, "speaker": speaker} if speaker is not None else labelled


def _segment(words: list[dict], template: Mapping[str, Any], whole: bool) -> dict:
    """A segment of one speaker's words; an unsplit segment keeps its own times and text."""
    if whole:
        start, end, text = template.get("start", words[0]["start"]), template.get("end", words[-1]["end"]), template.get("text", "")
    else:
        start, end, text = words[0]["start"], words[-1]["end"], " ".join(word["word"].strip() for word in words)
    segment = {"id": 0, "start": start, "end": end, "text": text, "words": words}
    speaker = words[0].get("speaker")
    return {**segment, "speaker": speaker} if speaker is not None else segment


def _split_by_speaker(segment: Mapping[str, Any], timeline: _Timeline, index: int) -> list[dict]:
    words = [_labelled_word(word, timeline, f"Word {n} of segment {index}") for n, word in enumerate(segment.get("words") or [])]
    if not words:
        start, end = _time(segment, "start", f"Segment {index}"), _time(segment, "end", f"Segment {index}")
        speaker = timeline.speaker_at(start, end)
        bare = {"id": 0, "start": start, "end": end, "text": segment.get("text", ""), "words": []}
        return [{**bare, "speaker": speaker} if speaker is not None else bare]
    runs = [[words[0]]]
    for word in words[1:]:
        if word.get("speaker") == runs[-1][-1].get("speaker"):
            runs[-1].append(word)
        else:
            runs.append([word])
    return [_segment(run, segment, whole=len(runs) == 1) for run in runs]


def label_transcript(transcript: Mapping[str, Any], turns: Sequence[Turn], named: bool = False) -> dict:
    """The transcript with speakers on its words and segments, segments split at speaker changes;
    the turns' speakers are renamed "Speaker 1"... unless they are `named` already (a track's voice)."""
    words, segments = transcript.get("words"), transcript.get("segments")
    if not isinstance(words, list) or not isinstance(segments, list):
        raise EngineError("The transcript needs its words and segments lists")
    timeline = _Timeline(turns if named else named_by_appearance(turns))
    labelled = [_labelled_word(word, timeline, f"Word {index}") for index, word in enumerate(words)]
    split = [part for index, segment in enumerate(segments) for part in _split_by_speaker(segment, timeline, index)]
    return {
        "words": labelled,
        "segments": [{**segment, "id": number} for number, segment in enumerate(split)],
        "language": transcript.get("language", ""),
    }


def pyannote_available() -> bool:
    return importable("pyannote.audio") is not None


def _cuda_device() -> Any:
    """PyTorch's first GPU when there is one; speaker labelling runs on the CPU otherwise."""
    torch = importable("torch")
    return torch.device("cuda") if torch is not None and torch.cuda.is_available() else None


def pyannote_turns(audio_path: str | Path, token: str, speakers: int | None, use_gpu: bool) -> list[Turn]:
    """Who speaks when in the audio, by pyannote's pipeline (fetched into the hub cache with the token)."""
    probe(audio_path)
    from pyannote.audio import Pipeline

    # The keyword for the token changed between pyannote releases.
    keyword = "token" if "token" in inspect.signature(Pipeline.from_pretrained).parameters else "use_auth_token"
    pipeline = Pipeline.from_pretrained(PIPELINE, **{keyword: token})
    if pipeline is None:
        raise EngineError(f"pyannote could not load {PIPELINE}: accept its conditions on Hugging Face with the token's account")
    if use_gpu and (device := _cuda_device()) is not None:
        pipeline.to(device)
    with tempfile.TemporaryDirectory(prefix="quillcut-speakers-") as work:
        audio = Path(work) / "voice.wav"
        run_ffmpeg(["-i", str(audio_path), "-map", "0:a:0", "-ac", "1", "-ar", "16000", str(audio)])
        result = pipeline(str(audio), **({"num_speakers": speakers} if speakers else {}))
    annotation = getattr(result, "speaker_diarization", result)
    return [Turn(float(span.start), float(span.end), str(label)) for span, _, label in annotation.itertracks(yield_label=True)]
