"""Which files a batch works on and the names of their outputs: files, folders, list files, missing and clashing inputs."""

from pathlib import Path, PurePosixPath

from batch.cli import main
from batch.inputs import expand


def _touch(path: Path) -> Path:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("")
    return path


def test_files_folders_and_list_files(tmp_path):
    for name in ["show/b.mp3", "show/a.MP4", "show/2024/c.wav", "show/notes.pdf", "solo.flac", "show/edited/b_edited.wav"]:
        _touch(tmp_path / name)
    (tmp_path / "lists").mkdir()
    (tmp_path / "lists" / "more.txt").write_text("# the rest\n\n../solo.flac\n  ../show/b.mp3  \n../gone.wav\n")
    # The outputs go inside the folder: what is there already is not worked on again.
    found = expand([str(tmp_path / "show"), str(tmp_path / "lists" / "more.txt")], tmp_path / "show" / "edited")
    assert [(item.source.relative_to(tmp_path).as_posix() if item.source.is_relative_to(tmp_path) else str(item.source),
             str(item.name), item.problem is not None) for item in found] == [
        ("show/2024/c.wav", "2024/c", False),
        ("show/a.MP4", "a", False),
        ("show/b.mp3", "b", False),
        ("lists/../solo.flac", "solo", False),
        # Named twice (in the folder and the list), worked on once.
        ("lists/../gone.wav", "gone", True),
    ]
    assert found[-1].problem == f"No such file or folder: {tmp_path / 'lists' / '../gone.wav'}"
    assert expand([str(tmp_path / "show" / "notes.pdf")], tmp_path / "out")[0].name == PurePosixPath("notes")


def test_inputs_that_would_share_outputs_are_refused_and_the_rest_goes_on(tmp_path, capsys):
    first = _touch(tmp_path / "a" / "talk.wav")
    _touch(tmp_path / "b" / "talk.wav")
    code = main([str(first), str(tmp_path / "b" / "talk.wav"), str(tmp_path / "missing.wav"), "--output", str(tmp_path / "out")])
    lines = capsys.readouterr().out.splitlines()
    assert code == 1
    assert f"talk     FAILED         {tmp_path / 'b' / 'talk.wav'} would write the same outputs as {first}" in lines
    # The first one was worked on: it is no recording, and says so.
    assert any(line.startswith("talk     FAILED") and "ffprobe could not read" in line for line in lines)
    assert lines[-2] == f"missing  FAILED         No such file or folder: {tmp_path / 'missing.wav'}"
