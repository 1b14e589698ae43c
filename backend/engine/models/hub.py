"""Model repositories of the Hugging Face hub, fetched into its cache and checked against the hub's hashes.

The cache keeps the hub client's own layout (`models--OWNER--NAME/refs/main`, `snapshots/REVISION/FILE`
linking to `blobs/ETAG`), so what one program fetched every other finds, offline too. A blob is named by
the hub's hash of the file: the SHA-256 of a large file, the git object id of a small one, so a file is
checked against its name alone, whether it was fetched now or long ago.
"""

import hashlib
import os
import re
from collections.abc import Callable, Mapping
from pathlib import Path

from engine.base.errors import EngineError

_CHUNK = 1 << 20
_SHA256 = re.compile(r"^[0-9a-f]{64}$")
_GIT_OBJECT = re.compile(r"^[0-9a-f]{40}$")


def hub_cache(env: Mapping[str, str] = os.environ) -> Path:
    """The hub cache folder, as the hub client finds it (a set variable counts even when empty)."""
    if "HF_HOME" in env:
        return Path(env["HF_HOME"]) / "hub"
    if "XDG_CACHE_HOME" in env:
        return Path(env["XDG_CACHE_HOME"]) / "huggingface" / "hub"
    return Path.home() / ".cache" / "huggingface" / "hub"


def repo_folder(repo: str, hub: Path) -> Path:
    """The cache folder of a repository: "models--" and the repository with "/" written as "--"."""
    return hub / ("models--" + repo.replace("/", "--"))


def cached_snapshot(repo: str, hub: Path, is_whole: Callable[[Path], bool]) -> Path | None:
    """The snapshot the cache's main reference names, when it is whole; else None."""
    folder = repo_folder(repo, hub)
    try:
        revision = (folder / "refs" / "main").read_text().strip()
    except OSError:
        return None
    snapshot = folder / "snapshots" / revision
    return snapshot if revision and is_whole(snapshot) else None


def _digest(path: Path, name: str) -> str:
    """The hub's hash of a file of the kind its name has: SHA-256, or the git object id."""
    size = path.stat().st_size
    digest = hashlib.sha256() if _SHA256.match(name) else hashlib.sha1(b"blob %d\0" % size)
    with path.open("rb") as source:
        while chunk := source.read(_CHUNK):
            digest.update(chunk)
    return digest.hexdigest()


def check_snapshot(snapshot: Path, files: list[str]) -> None:
    """Checks each file of a snapshot against the hub hash its blob is named by. A file that does not
    match is removed from the cache, so that the next fetch takes it again, and the check fails."""
    for file in files:
        link = snapshot / file
        blob = link.resolve()
        if not (_SHA256.match(blob.name) or _GIT_OBJECT.match(blob.name)):
            continue
        if _digest(blob, blob.name) != blob.name:
            blob.unlink(missing_ok=True)
            link.unlink(missing_ok=True)
            raise EngineError(f"{file} of {snapshot} does not match the hub's hash; it was removed, fetch it again")


class _Counted:
    """Sums the bytes the hub client reports across the files of one fetch."""

    def __init__(self, total: int, on_progress: Callable[[int, int], None]):
        self.done, self.total, self.on_progress = 0, total, on_progress

    def bar(self):
        from huggingface_hub.utils import tqdm

        counted = self

        class Bar(tqdm):
            def __init__(self, *args, **kwargs):
                kwargs["disable"] = True
                super().__init__(*args, **kwargs)
                # A resumed download starts past what an earlier run fetched.
                counted.add(kwargs.get("initial", 0))

            def update(self, n=1):
                counted.add(n or 0)

        return Bar

    def add(self, count: int) -> None:
        self.done = min(self.total, self.done + count)
        self.on_progress(self.done, self.total)


def fetch(repo: str, choose: Callable[[list[str]], list[str]], hub: Path,
          on_progress: Callable[[int, int], None] = lambda done, total: None) -> tuple[Path, list[str]]:
    """Fetches the files `choose` picks from the repository's list into the cache, each checked against
    the hub's hash; answers the snapshot folder and the files. `on_progress` hears bytes done and in all.

    Raises EngineError when the hub cannot be reached or will not give the repository.
    """
    from huggingface_hub import HfApi, get_hf_file_metadata, hf_hub_download, hf_hub_url

    try:
        listed = [sibling.rfilename for sibling in HfApi().model_info(repo).siblings or ()]
        files = choose(listed)
        sizes = {file: get_hf_file_metadata(hf_hub_url(repo, file)).size or 0 for file in files}
        counted = _Counted(sum(sizes.values()), on_progress)
        paths = []
        for file in files:
            before = counted.done
            paths.append(Path(hf_hub_download(repo, file, cache_dir=hub, tqdm_class=counted.bar())))
            # A file already in the cache reports nothing.
            counted.add(before + sizes[file] - counted.done)
    except Exception as failure:  # noqa: BLE001 - any failure of the hub client means the same to the user
        raise EngineError(f"Could not fetch {repo} from the model hub: {_first_line(failure)}") from None
    if not files:
        raise EngineError(f"{repo} on the hub has none of the files a model needs")
    # Each file lies in the snapshot of the revision the main reference named when it was fetched.
    snapshot = paths[-1].parent
    check_snapshot(snapshot, files)
    return snapshot, files


def _first_line(failure: Exception) -> str:
    text = str(failure).strip() or type(failure).__name__
    return text.splitlines()[0]
