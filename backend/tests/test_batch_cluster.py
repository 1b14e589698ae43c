"""Files as tasks on a Dask cluster of two worker processes: results and failures come back as they do locally."""

import pytest
from distributed import LocalCluster

from batch.cli import main
from batch_media import recordings


@pytest.fixture(scope="module")
def cluster():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as local:
        yield local


def test_each_file_runs_on_the_cluster_and_a_bad_one_is_reported(cluster, tmp_path, capsys):
    folder = tmp_path / "talks"
    recordings(folder, {"first": ["So we start now.", "The plan is ready."], "second": ["Hello there.", "Goodbye."]})
    output = tmp_path / "out"
    assert main([str(folder), "--output", str(output), "--model", "tiny.en", "--captions", "srt"], cluster=cluster) == 1
    lines = capsys.readouterr().out.splitlines()
    assert [line.split()[:2] for line in lines[2:-1]] == [["broken", "FAILED"], ["first", "done"], ["second", "done"]]
    assert lines[-1] == "2 done, 1 failed"
    assert sorted(p.name for p in output.iterdir() if p.is_file()) == [
        "first.ruro", "first.srt", "first.txt", "second.ruro", "second.srt", "second.txt"]
