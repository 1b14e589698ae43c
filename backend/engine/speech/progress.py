"""How a transcription reports itself while it runs, on the progress lines of its script.

Besides getting its model ready, a line has the `stage` "loading" (the model is being loaded), or
"transcribing" with `done` and `duration` (seconds of media), `elapsed` (seconds) and `words` (the
words finished in that step).
"""

from engine.base.progress_lines import ProgressLines
from engine.speech.transcription import Progress


class TranscriptionLines(ProgressLines):
    def progress(self, progress: Progress) -> None:
        self.write({"stage": "transcribing", "done": round(progress.done, 3), "duration": round(progress.duration, 3),
                    "elapsed": round(progress.elapsed, 3), "words": [w.as_record() for w in progress.words]})
