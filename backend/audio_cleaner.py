"""Cleaning the speech of a media file, and whether DeepFilterNet is there to do it."""

from engine.audio.cleaning import clean_audio as clean
from engine.audio.cleaning import deepfilter_available
from engine.base.script import main


def clean_audio(input_path: str, output_path: str) -> dict:
    cleaned = clean(input_path, output_path)
    return {"output_path": cleaned.output_path, "method": cleaned.method}


def is_deepfilter_available() -> dict:
    return {"available": deepfilter_available()}


if __name__ == "__main__":
    main({"clean_audio": clean_audio, "is_deepfilter_available": is_deepfilter_available})
