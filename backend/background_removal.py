"""Replacing the background behind the speaker of a video, and whether MediaPipe is there to find the speaker
(and why not)."""

from engine.base.script import main, optional
from engine.export.background import MediaPipeSegmenter, Replacement, replace_background, segmentation_missing


def is_available() -> dict:
    missing = segmentation_missing()
    return {"available": missing is None, "reason": missing}


def remove_background_on_export(input_path: str, output_path: str, replacement: str, replacement_value: str) -> dict:
    chosen = Replacement.checked(replacement, optional(replacement_value) or "")
    return {"output_path": replace_background(input_path, output_path, chosen, MediaPipeSegmenter())}


if __name__ == "__main__":
    main({"is_available": is_available, "remove_background_on_export": remove_background_on_export})
