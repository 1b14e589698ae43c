"""The ffmpeg filter graphs of an export: every kept piece, zone and addition in one ffmpeg run.

Gain and mute zones act on the source's sound in source time, before it is cut. The sound is then
split once at every cut and speed change (asegment), each kept piece is retimed for its speed and
given a short fade wherever it meets a cut so a joint never clicks, and the pieces are joined:
every sample passes through the graph once however many cuts there are, and sound is cut to the
sample. The picture keeps the frames of the same pieces, retimed to the same output times.
Captions timed to the source are burnt in before the cuts; zoom, size and captions timed to the
output act on the joined picture; appended clips follow the main part; enhancement, background
music and the loudness gain act on the whole sound.

ffmpeg looks through every filter of a graph for the next one to run, once per step of every
frame, so a graph's cost grows with its number of filters times its frames. The picture, whose
cuts fall between frames, is therefore kept and retimed by two filters whose expressions look up
a frame's piece by bisection, however many pieces there are; sound, cut to the sample, needs a
split, but a kept piece of it gets no filter it can do without (its timestamps are renumbered
once, after the join). Past some thousand pieces even that grows faster than the pieces, so the
sound of such an edit is cut in batches beforehand (see sound_batches) and comes in already joined.
"""

from dataclasses import dataclass
from itertools import accumulate
from pathlib import Path

from engine.edit.spans import Span, split_points
from engine.edit.timeline import Piece, output_length
from engine.edit.zone_kinds import Effect, volume_zones
from engine.export.job import ExportJob

# Long enough that a cut through a loud wave never clicks, short enough to be inaudible as a fade.
JOINT_FADE = 0.005
SAMPLE_RATE = 48000
AUDIO_FRAME = 9600
ZONE_FRAME = 480


@dataclass(frozen=True)
class AppendedClip:
    path: Path
    has_video: bool
    channels: int
    """Sound channels; 0 for a clip without sound."""
    duration: float


@dataclass(frozen=True)
class GraphPlan:
    """An export job as its media makes it: the job's zones, zoom and music are read from it as
    asked; what depends on the media (pieces on frame boundaries, streams, sizes) is found here."""

    job: ExportJob
    timeline: tuple[Piece, ...]
    duration: float
    """The source's duration in seconds."""
    video: str | None
    """The source's picture stream ("0:1"), None when the output has no picture."""
    audio: str | None
    """The source's sound stream, None when it has none."""
    channels: int = 2
    """The source's sound channels."""
    size: tuple[int, int] = (0, 0)
    fps: float = 25.0
    subtitles: str | None = None
    """A subtitle file timed to the output, named relative to ffmpeg's working folder."""
    source_subtitles: str | None = None
    """A subtitle file timed to the source, burnt in before the cuts; named like `subtitles`."""
    appended: tuple[AppendedClip, ...] = ()
    """The job's clips as their files are, in order."""
    music_channels: int = 2
    """The background music's sound channels."""
    cleanup: str | None = None
    """The speech clean-up filters, when the sound is to be enhanced."""
    sound_cut: bool = False
    """Whether the sound comes already cut and joined, as raw samples on ffmpeg's standard input
    (its last input), from an edit cut in batches."""
    loudness: str | None = None
    """The loudness filter that ends the sound: the measuring pass's meter, or the normaliser that
    brings the result to its target."""

    @property
    def layout(self) -> str:
        """The output's channel layout: a mono source stays mono."""
        return "mono" if self.channels == 1 else "stereo"

    @property
    def layout_channels(self) -> int:
        return 1 if self.layout == "mono" else 2


def picture_size(width: int, height: int, resolution: int | None) -> tuple[int, int]:
    """Even output size: the source's own, or its shorter side scaled to `resolution` with the aspect kept."""
    if not resolution:
        return width // 2 * 2, height // 2 * 2
    if width >= height:
        return round(resolution * width / height / 2) * 2, resolution
    return resolution, round(resolution * height / width / 2) * 2


def _number(value: float) -> str:
    return f"{value:.6f}".rstrip("0").rstrip(".")


def _tempo(speed: float) -> list[str]:
    """atempo takes 0.5 to 100 at a time; slower speeds are made of several halvings."""
    steps = []
    while speed < 0.5:
        steps.append("atempo=0.5")
        speed /= 0.5
    return steps + ([f"atempo={_number(speed)}"] if speed != 1 else [])


def audio_format(channels: int, layout: str) -> str:
    """Filters bringing sound of `channels` to the output's format; mono is spread to stereo at full level."""
    spread = "pan=stereo|c0=c0|c1=c0," if channels == 1 and layout == "stereo" else ""
    return f"{spread}aformat=sample_fmts=fltp:sample_rates={SAMPLE_RATE}:channel_layouts={layout}"


def _piece_audio(piece: Piece) -> list[str]:
    """A piece keeps its source timestamps (atempo counts on from its first one), so its fades are placed by them."""
    filters = _tempo(piece.speed)
    fade = min(JOINT_FADE, piece.length / 2)
    if piece.fade_in:
        filters.append(f"afade=t=in:st={_number(piece.start)}:d={_number(fade)}")
    if piece.fade_out:
        filters.append(f"afade=t=out:st={_number(piece.start + piece.length - fade)}:d={_number(fade)}")
    return filters or ["anull"]


def _source_audio(plan: GraphPlan) -> list[str]:
    """Gain and mute zones in source time, before anything is cut away."""
    job = plan.job
    filters = [audio_format(plan.channels, plan.layout)]
    zones = volume_zones(job)
    if zones:
        # A zone switches on whole frames; frames of 10 ms keep its edges that close, whatever the decoder gives.
        filters.append(f"asetnsamples=n={ZONE_FRAME}:p=0")
    if job.global_gain_db:
        filters.append(f"volume={_number(job.global_gain_db)}dB")
    for kind, span, gain_db in zones:
        level = "0" if kind.effect is Effect.SILENCES else f"{_number(gain_db)}dB"
        filters.append(f"volume=enable='between(t,{_number(span.start)},{_number(span.end)})':volume={level}")
    # Larger frames after the zones make every filter of a graph with thousands of pieces run far
    # less often; the cuts stay exact to the sample.
    return filters + [f"asetnsamples=n={AUDIO_FRAME}:p=0"]


def sample_at(seconds: float) -> int:
    """The sample a time falls on, rounded as ffmpeg rounds a time given to the microsecond."""
    return (round(seconds * 1e6) * SAMPLE_RATE + 500000) // 1000000


def _kept_sound(plan: GraphPlan, pad: str, chains: list[str], first_sample: int = 0) -> str:
    """Cuts the sound, whose first sample is the source's `first_sample`, into its pieces, retimes
    and fades the kept ones and joins them; gives the joined pad."""
    cuts, kept = split_points(tuple(Span(p.start, p.end) for p in plan.timeline), plan.duration)
    parts = "".join(f"[a{i}]" for i in range(len(cuts) + 1))
    # Cut by counting samples, which is what ffmpeg's split does with sound even when given times.
    samples = "|".join(str(sample_at(cut) - first_sample) for cut in cuts)
    chains.append(f"[{pad}]asegment=samples={samples}{parts}" if cuts else f"[{pad}]anull{parts}")
    filters = dict(zip(kept, map(_piece_audio, plan.timeline), strict=True))
    chains += [f"[a{i}]{','.join(chain)}[ak{i}]" for i, chain in filters.items()]
    # The parts cut away end in one sink: ffmpeg's scheduler, given a sink for each, sat idle for
    # 10 ms at nearly every piece once the source was read.
    dropped = [f"[a{i}]" for i in range(len(cuts) + 1) if i not in filters]
    if dropped:
        chains.append(f"{''.join(dropped)}concat=n={len(dropped)}:v=0:a=1,anullsink")
    # The joined sound is one run of samples, numbered afresh.
    chains.append("".join(f"[ak{i}]" for i in kept) + f"concat=n={len(kept)}:v=0:a=1,asetpts=N/SR/TB[ajoined]")
    return "ajoined"


def source_sound(plan: GraphPlan) -> list[str]:
    """The source's sound with its zones, laid on the source's clock from 0 so that the n-th sample
    is the one at n / SAMPLE_RATE seconds; to be cut in batches. Gives the pad "asource"."""
    return [f"[{plan.audio}]aresample={SAMPLE_RATE}:async=1:first_pts=0,{','.join(_source_audio(plan))}[asource]"]


def batch_sound(plan: GraphPlan, first_sample: int) -> list[str]:
    """Cuts the pieces of `plan`'s timeline from raw samples of its source sound (input 0) that
    begin with the source's `first_sample`; gives the pad "ajoined". The samples are given back
    their source times, which the fades and speed changes go by."""
    chains = [f"[0:a]asetpts=PTS+{first_sample},asetnsamples=n={AUDIO_FRAME}:p=0[abatch]"]
    _kept_sound(plan, "abatch", chains, first_sample)
    return chains


def _bound(seconds: float) -> str:
    """A piece bound less half a microsecond: frame times and bounds both come to the microsecond,
    so comparisons with it are exactly those of splitting a stream at the bound."""
    return f"{seconds - 5e-7:.7f}"


def _piece_lookup(timeline: tuple[Piece, ...], time: str, leaf) -> str:
    """An ffmpeg expression worth `leaf(k, piece)` for a `time` inside piece k, 0 outside every piece.

    The pieces are ordered, so the expression bisects them: a frame costs a few comparisons
    however many pieces there are.
    """
    def within(first: int, after: int) -> str:
        if after - first == 1:
            piece = timeline[first]
            bounds = f"gte({time},{_bound(piece.start)})*lt({time},{_bound(piece.end)})"
            return f"if({bounds},{leaf(first, piece)},0)"
        middle = (first + after) // 2
        return f"if(lt({time},{_bound(timeline[middle].start)}),{within(first, middle)},{within(middle, after)})"

    return within(0, len(timeline))


def _kept_picture(plan: GraphPlan, pad: str, chains: list[str]) -> str:
    """Keeps the frames inside the pieces and gives each its time in the output; gives the pad of the result."""
    starts = list(accumulate((piece.length for piece in plan.timeline), initial=0.0))
    keep = _piece_lookup(plan.timeline, "t", lambda k, piece: "1")
    retime = _piece_lookup(plan.timeline, "T",
                           lambda k, piece: f"({_number(starts[k])}+(T-{_number(piece.start)})/{_number(piece.speed)})/TB")
    # The last frame is held to the end of the sound, and a frame rate's rounding never outlasts it.
    steady = f"fps={_number(plan.fps)},tpad=stop_mode=clone:stop=1,trim=duration={_number(starts[-1])}"
    chains.append(f"[{pad}]select='{keep}',setpts='{retime}',{steady}[vjoined]")
    return "vjoined"


def _main_sound(plan: GraphPlan, chains: list[str]) -> str | None:
    if plan.sound_cut:
        return f"{input_count(plan) - 1}:a"
    if plan.audio:
        chains.append(f"[{plan.audio}]{','.join(_source_audio(plan))}[asource]")
        return _kept_sound(plan, "asource", chains)
    if plan.appended or plan.job.music:
        # The additions need a sound track to follow or to mix into.
        chains.append(f"anullsrc=r={SAMPLE_RATE}:cl={plan.layout},atrim=duration={_number(output_length(plan.timeline))}[ajoined]")
        return "ajoined"
    return None


def _picture(plan: GraphPlan) -> list[str]:
    width, height = plan.size
    filters = []
    zoom = plan.job.zoom
    if zoom and zoom.factor > 1:
        z, x, y = zoom.factor, zoom.pan_x, zoom.pan_y
        filters.append(f"crop=w=iw/{_number(z)}:h=ih/{_number(z)}:x=(iw-iw/{_number(z)})*{_number((1 + x) / 2)}"
                       f":y=(ih-ih/{_number(z)})*{_number((1 + y) / 2)}")
    filters += [f"scale={width}:{height}", "setsar=1", "format=yuv420p"]
    if plan.subtitles:
        filters.append(f"subtitles=filename={plan.subtitles}")
    return filters


def input_count(plan: GraphPlan) -> int:
    """How many inputs `inputs` names."""
    return 1 + len(plan.appended) + (1 if plan.job.music else 0) + (1 if plan.sound_cut else 0)


def raw_sound(channels: int) -> list[str]:
    """Input options reading raw samples of the graphs' format from the standard input."""
    return ["-f", "f32le", "-ar", str(SAMPLE_RATE), "-ac", str(channels), "-i", "pipe:0"]


def inputs(plan: GraphPlan) -> list[str]:
    """ffmpeg's input arguments: the source is input 0, the clips follow in order, then the music,
    and last the sound already cut."""
    args = ["-i", str(plan.job.source)]
    for clip in plan.appended:
        args += ["-i", str(clip.path)]
    if plan.job.music:
        args += ["-stream_loop", "-1", "-i", str(plan.job.music.path)]
    if plan.sound_cut:
        args += raw_sound(plan.layout_channels)
    return args


def _clip_picture(plan: GraphPlan, clip: AppendedClip, number: int) -> str:
    """The clip's picture fitted into the output's size, exactly as long as the clip."""
    width, height = plan.size
    fitted = f"fps={_number(plan.fps)},tpad=stop_mode=clone:stop_duration=1,trim=duration={_number(clip.duration)},format=yuv420p"
    if clip.has_video:
        return (f"[{number + 1}:v:0]scale={width}:{height}:force_original_aspect_ratio=decrease,"
                f"pad={width}:{height}:(ow-iw)/2:(oh-ih)/2,setsar=1,{fitted}[cv{number}]")
    return f"color=c=black:s={width}x{height}:r={_number(plan.fps)},{fitted}[cv{number}]"


def _clip_sound(clip: AppendedClip, number: int, layout: str) -> str:
    """The clip's sound, or silence, exactly as long as the clip so that picture and sound stay together."""
    source = f"[{number + 1}:a:0]{audio_format(clip.channels, layout)}" if clip.channels else f"anullsrc=r={SAMPLE_RATE}:cl={layout}"
    return f"{source},apad,atrim=duration={_number(clip.duration)}[ca{number}]"


def _sound(plan: GraphPlan, sound: str, chains: list[str]) -> str:
    """Enhancement, background music and the loudness gain, on the whole sound."""
    if plan.cleanup:
        chains.append(f"[{sound}]{plan.cleanup}[aclean]")
        sound = "aclean"
    if plan.job.music:
        m = plan.job.music
        music = audio_format(plan.music_channels, plan.layout)
        chains.append(f"[{len(plan.appended) + 1}:a:0]{music},volume={_number(m.volume_db)}dB[music]")
        if m.ducking:
            # The compressor's dry/wet mix bounds the reduction: with the wet part nearly silenced
            # under speech, what is left is (1 - mix) of the music, that is the ducking amount.
            mix = 1 - 10 ** (-m.ducking_db / 20)
            chains.append(f"[{sound}]asplit=2[speech][key]")
            chains.append(f"[music][key]sidechaincompress=threshold=0.01:ratio=20:attack={_number(max(m.attack_ms, 0.01))}"
                          f":release={_number(max(m.release_ms, 0.01))}:mix={_number(mix)}[ducked]")
            chains.append("[speech][ducked]amix=inputs=2:duration=first:dropout_transition=0:normalize=0[amixed]")
        else:
            chains.append(f"[{sound}][music]amix=inputs=2:duration=first:dropout_transition=0:normalize=0[amixed]")
        sound = "amixed"
    # The normaliser works at four times the rate to see true peaks: the output goes back to the graph's.
    final = f"{plan.loudness},{audio_format(plan.channels, plan.layout)}" if plan.loudness else "anull"
    chains.append(f"[{sound}]{final}[aout]")
    return "aout"


@dataclass(frozen=True)
class Graphs:
    """Two separate filter graphs: ffmpeg schedules each over its own filters only, which keeps
    thousands of cuts cheap when picture and sound are both cut."""

    picture: list[str]
    picture_out: str | None
    sound: list[str]
    sound_out: str | None


def build(plan: GraphPlan) -> Graphs:
    picture: list[str] = []
    sound: list[str] = []
    video = plan.video
    if video and plan.source_subtitles:
        picture.append(f"[{video}]subtitles=filename={plan.source_subtitles}[vsubtitled]")
        video = "vsubtitled"
    if video:
        video = _kept_picture(plan, video, picture)
    audio = _main_sound(plan, sound)
    if video:
        picture.append(f"[{video}]{','.join(_picture(plan))}[vmain]")
        video = "vmain"
    if plan.appended:
        if video:
            picture += [_clip_picture(plan, clip, n) for n, clip in enumerate(plan.appended)]
            joined = "".join(f"[cv{n}]" for n in range(len(plan.appended)))
            picture.append(f"[{video}]{joined}concat=n={len(plan.appended) + 1}:v=1:a=0[vall]")
            video = "vall"
        sound += [_clip_sound(clip, n, plan.layout) for n, clip in enumerate(plan.appended)]
        joined = "".join(f"[ca{n}]" for n in range(len(plan.appended)))
        sound.append(f"[{audio}]{joined}concat=n={len(plan.appended) + 1}:v=0:a=1[aall]")
        audio = "aall"
    if audio:
        audio = _sound(plan, audio, sound)
    return Graphs(picture, video, sound, audio)


def total_length(plan: GraphPlan) -> float:
    """Seconds of output: the kept pieces at their speeds and the appended clips."""
    return output_length(plan.timeline) + sum(clip.duration for clip in plan.appended)
