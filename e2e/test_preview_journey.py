"""Watching an edit in the real app: playback crosses cuts without a black picture and never rests inside one."""

from itertools import pairwise

import pytest

from generated_media import picture_and_tone

CUTS = [(2.0, 3.0), (4.5, 6.0), (7.0, 7.6)]

# Presses Play, then every display frame reads what the picture shows (the held frame when it
# is up, else the shown video) as a mean brightness, with the position, the shown element and
# the elements of the pair that are visible on screen.
PLAY_AND_WATCH = """
const [until, done] = arguments;
const media = window.quillcut.playback.media.current;
const probe = document.createElement('canvas');
probe.width = 16;
probe.height = 9;
const context = probe.getContext('2d', {willReadFrequently: true});
const videos = [...document.querySelectorAll('.player-video')];
const seen = [];
const brightness = (source) => {
  context.clearRect(0, 0, 16, 9);
  context.drawImage(source, 0, 0, 16, 9);
  const data = context.getImageData(0, 0, 16, 9).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) sum += (data[i] + data[i + 1] + data[i + 2]) / 3;
  return sum / (data.length / 4);
};
const sample = () => {
  const held = document.querySelector('.player-hold.holding');
  const shown = document.querySelector('.player-video.shown');
  const visible = videos.filter((v) => getComputedStyle(v).visibility === 'visible').map((v) => videos.indexOf(v));
  seen.push([media.currentTime, brightness(held ?? shown), videos.indexOf(shown), visible]);
  if (media.currentTime < until && seen.length < 3000) requestAnimationFrame(sample);
  else { media.pause(); done(seen); }
};
document.querySelector('button[aria-label="Play"]').click();
requestAnimationFrame(sample);
"""


@pytest.fixture(scope="module")
def moving_picture(tmp_path_factory):
    """Twelve seconds of a moving test picture over a tone."""
    return picture_and_tone(tmp_path_factory.mktemp("preview") / "pattern.mp4", 12)


def test_playing_across_cuts_keeps_a_picture_and_skips_every_cut(app, backend_service, moving_picture, open_media):
    open_media(app, moving_picture, [{"word": "tone", "start": 0.2, "end": 11.5, "confidence": 0.9}])
    app.execute("const store = window.quillcut.store; for (const [s, e] of arguments[0]) store.addZone('cut', s, e);", CUTS)
    app.execute("window.quillcut.playback.media.current.currentTime = 0.5")

    seen = app.execute_async(PLAY_AND_WATCH, 9.0)
    assert isinstance(seen, list), seen
    positions = [p for p, _, _, _ in seen]
    assert max(positions) >= 9.0, "playback reached the end of the watched span"
    # A frame may show the playhead just past a cut's start; the check of that frame moves it on.
    inside = [next((cut for cut in CUTS if cut[0] <= p < cut[1]), None) for p in positions]
    resting = [cut for cut, after in pairwise(inside) if cut and cut == after]
    assert resting == [], "playback never rests inside a cut"
    darkest = min(b for _, b, _, _ in seen)
    assert darkest > 30, f"the picture never goes black (darkest frame {darkest:.0f})"
    assert len({shown for _, _, shown, _ in seen}) == 2, "the cuts are crossed by showing the element waiting past them"
    # The waiting element is hidden, as painting it under the shown one would double the cost of every frame.
    assert all(visible == [shown] for _, _, shown, visible in seen), "only the shown element is on screen"
