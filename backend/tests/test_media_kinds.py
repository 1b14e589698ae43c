"""A media file's kind is told by its ending, in any case: sound only, a picture, or no media at all."""

import pytest

from engine.media.kinds import is_audio_file, is_media_file


@pytest.mark.parametrize(("path", "audio", "media"), [
    ("talk.MP4", False, True),
    ("/clips/b-roll.m4v", False, True),
    ("voice.opus", True, True),
    ("/shows/voice.OGA", True, True),
    ("notes.txt", False, False),
    # A dot in a folder's name is no ending, nor is a name that merely spells one.
    ("/takes.wav/notes", False, False),
    ("wav", False, False),
])
def test_a_file_is_told_by_its_ending(path, audio, media):
    assert (is_audio_file(path), is_media_file(path)) == (audio, media)
