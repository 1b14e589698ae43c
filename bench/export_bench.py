"""Exports with many cuts against a hand-written ffmpeg command and against a single cut, the cost
per piece of exports of thousands of pieces against that of a thousand, and the service's memory
while it exports an hour."""

import os
import tempfile
import threading
from pathlib import Path

from engine.edit.spans import Span
from engine.export.formats import FORMATS
from engine.export.job import ExportJob
from engine.export.render import export
from long_media import MEDIA, best_of_pairs, ffmpeg, report, running_service, speech_hours
from scratch import scratch_folder
from service_http import post

SOURCE_SECONDS = 240
SHORT_SECONDS = 3
PIECES = (1000, 5000, 20000)


def source_video() -> Path:
    target = MEDIA / "talk-4min.mp4"
    if not target.exists():
        MEDIA.mkdir(parents=True, exist_ok=True)
        ffmpeg("-f", "lavfi", "-i", f"testsrc2=size=426x240:rate=25:duration={SOURCE_SECONDS}", "-i", str(speech_hours(1)),
               "-t", str(SOURCE_SECONDS), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", str(target))
    return target


def short_sound() -> Path:
    """The first seconds of the speech, as a WAV file."""
    target = MEDIA / f"talk-{SHORT_SECONDS}s.wav"
    if not target.exists():
        ffmpeg("-i", str(speech_hours(1)), "-t", str(SHORT_SECONDS), str(target))
    return target


def evenly(cuts: int, kept: float, seconds: float = SOURCE_SECONDS) -> tuple[Span, ...]:
    """`cuts` kept spans spread over `seconds` of the source, together `kept` seconds long."""
    period = seconds / cuts
    return tuple(Span(i * period, i * period + kept / cuts) for i in range(cuts))


def hand_written(source: Path, keep: tuple[Span, ...], output: Path) -> None:
    """The single command one would write: trim each kept span of picture and sound, and concatenate."""
    chains = [f"[0:v]trim={s.start:.4f}:{s.end:.4f},setpts=PTS-STARTPTS[v{i}];[0:a]atrim={s.start:.4f}:{s.end:.4f},"
              f"asetpts=PTS-STARTPTS[a{i}]" for i, s in enumerate(keep)]
    pads = "".join(f"[v{i}][a{i}]" for i in range(len(keep)))
    graph = output.with_suffix(".graph")
    graph.write_text(";".join(chains) + f";{pads}concat=n={len(keep)}:v=1:a=1[v][a]")
    mp4 = FORMATS["mp4"]
    ffmpeg("-i", str(source), "-filter_complex_script", str(graph), "-map", "[v]", "-map", "[a]",
           *mp4.video, *mp4.audio, *mp4.extra, str(output))


def ours(source: Path, keep: tuple[Span, ...], output: Path) -> None:
    export(ExportJob(source, output, keep, resolution=None))


def _processes() -> dict[int, tuple[str, int, int]]:
    """Every process as pid: (name, parent pid, resident KiB)."""
    found = {}
    for folder in Path("/proc").glob("[0-9]*"):
        try:
            stat = (folder / "stat").read_text()
            name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
            rss = next(int(line.split()[1]) for line in (folder / "status").read_text().splitlines() if line.startswith("VmRSS:"))
            found[int(folder.name)] = (name, int(rest[1]), rss)
        except (OSError, ValueError, StopIteration):
            continue
    return found


def peak_rss_during(action, parent: int) -> tuple[int, int]:
    """Peak resident memory in KiB of the service (a child of `parent`) and of its ffmpeg while `action` runs."""
    peaks = [0, 0]
    done = threading.Event()

    def watch():
        while not done.is_set():
            processes = _processes()
            services = {pid for pid, (_, ppid, _) in processes.items() if ppid == parent}
            for pid, (name, ppid, rss) in processes.items():
                if pid in services:
                    peaks[0] = max(peaks[0], rss)
                elif ppid in services and name == "ffmpeg":
                    peaks[1] = max(peaks[1], rss)
            done.wait(0.2)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        action()
    finally:
        done.set()
        watcher.join()
    return peaks[0], peaks[1]


def main() -> None:
    source = source_video()
    with scratch_folder() as out:
        # The exports note their temporary outputs in the cache, which a service started elsewhere may clean,
        # and do their work in the temporary folder, which other programs clean: both are this run's own,
        # here and in its service.
        os.environ.update(XDG_CACHE_HOME=str(out / "cache"), TMPDIR=str(out))
        tempfile.tempdir = None  # so that it is read again from TMPDIR
        keep = evenly(200, 160)
        time_200, baseline = best_of_pairs(lambda: ours(source, keep, out / "ours.mp4"),
                                           lambda: hand_written(source, keep, out / "hand.mp4"))
        report("export: 200 cuts vs hand-written trim and concat command", time_200, baseline, "<= 1.1x")
        time_1000, one_cut = best_of_pairs(lambda: ours(source, evenly(1000, 160), out / "many.mp4"),
                                           lambda: ours(source, (Span(0, 160),), out / "one.mp4"))
        report("export: 1000 cuts vs one cut, same kept time", time_1000, one_cut, "<= 1.05x")

        sound = short_sound()

        def pieces(count: int) -> None:
            export(ExportJob(sound, out / f"{count}.wav", evenly(count, SHORT_SECONDS / 2, SHORT_SECONDS), format="wav"))

        for count in PIECES[1:]:
            time_many, time_first = best_of_pairs(lambda count=count: pieces(count), lambda: pieces(PIECES[0]))
            report(f"export: {count} pieces of {SHORT_SECONDS} s of sound ({time_many:.1f} s), seconds per 1000 pieces "
                   f"vs per 1000 of {PIECES[0]} pieces", time_many * 1000 / count, time_first * 1000 / PIECES[0], "<= 1.2x")

        hour = speech_hours(1)
        body = {"input_path": str(hour), "output_path": str(out / "hour.mp4"), "format": "mp4", "mode": "reencode",
                "keep_segments": [{"start": s.start, "end": s.end} for s in (Span(i * 36.0, i * 36.0 + 30) for i in range(100))]}
        with running_service({}) as (url, _):
            service_kib, ffmpeg_kib = peak_rss_during(lambda: post(url, "/export", body), os.getpid())
        print(f"export: 1 h of sound with 100 cuts, peak memory {service_kib / 1024:.0f} MiB in the service, "
              f"{ffmpeg_kib / 1024:.0f} MiB in ffmpeg")


if __name__ == "__main__":
    main()
