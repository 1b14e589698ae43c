
import pytest

from engine.base.errors import EngineError
from engine.media.ffmpeg import probe, run_ffmpeg


def test_probe_describes_generated_media(tmp_path):
    tone = tmp_path / "tone.wav"
    run_ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-ar", "16000", str(tone)])
    described = probe(tone)
    assert float(described["format"]["duration"]) == pytest.approx(1.5, abs=0.01)
    assert described["streams"][0]["codec_type"] == "audio"


@pytest.mark.parametrize(
    ("act", "reason"),
    [
        (lambda tmp: probe(tmp / "missing.wav"), "No such media file"),
        (lambda tmp: probe((tmp / "text.wav").write_text("not media") and tmp / "text.wav"), "ffprobe could not read"),
        (lambda tmp: run_ffmpeg(["-i", str(tmp / "missing.wav"), str(tmp / "out.wav")]), "ffmpeg failed"),
    ],
)
def test_failures_say_what_went_wrong(tmp_path, act, reason):
    with pytest.raises(EngineError, match=reason):
        act(tmp_path)
