"""Which stretches of speech share a voice: each voice one Gaussian over its cepstral frames, joined
bottom-up while joining two explains their frames better than keeping them apart.

Two groups are joined when the Bayesian information criterion prefers one Gaussian for both, so the
number of voices comes out of the sound itself; with the number given, the closest groups are joined
until that many are left. Then each stretch moves to the voice that explains it best. Long media is
grouped in blocks of stretches first, then the blocks' groups together, so the work grows with the length
instead of its square.
"""

import numpy

from engine.speech.voice_features import VoiceSums

PENALTY = 2.0
"""The weight of a Gaussian's parameters against how well it fits, chosen on real speech of one, two and
three people: at 1.5 one reader split into two, at 2.5 the readers of cards and of commands became one."""
_RIDGE = 1e-2
"""Added to each variance, so that a short stretch's covariance is never singular."""
SHORTEST = 10
"""Frames (0.1 s) a stretch needs to take part."""
_BLOCK = 300
"""Stretches grouped together before the groups of all blocks are."""
EVIDENCE = 3000
"""Frames (30 s) two groups are judged on at most, in proportion to their own: the criterion's gain grows
with the frames while its penalty grows with their logarithm, so without a bound the voice of one speaker
over an hour would part into many by what is said; 30 s is the most a voice had where the count was measured."""
REPEAT_DISTANCE = 2.5
"""How close (Euclidean, in cepstral units) the mean frames of two stretches of nearly the same length are
when one repeats the other's sound: repeated recordings measured 0.4 to 1.5 apart, and any two stretches
said anew, by one speaker or two, 5.9 or more."""
_ROWS = 128


def _log_dets(frames: numpy.ndarray, sums: numpy.ndarray, squares: numpy.ndarray) -> numpy.ndarray:
    means = sums / frames[:, None]
    covariances = squares / frames[:, None, None] - means[:, :, None] * means[:, None, :]
    return numpy.linalg.slogdet(covariances + _RIDGE * numpy.eye(sums.shape[1]))[1]


class _Groups:
    """Groups of stretches, with the cost of joining every pair."""

    def __init__(self, voices: VoiceSums, members: list[list[int]]) -> None:
        self.frames, self.sums, self.squares = voices.frames.copy(), voices.sums.copy(), voices.squares.copy()
        self.members = members
        self.log_dets = _log_dets(self.frames, self.sums, self.squares)
        dimensions = self.sums.shape[1]
        self.parameters = dimensions + dimensions * (dimensions + 1) / 2
        self.costs = numpy.array([self._costs(i) for i in range(len(members))]).reshape(len(members), len(members))

    def _costs(self, i: int) -> numpy.ndarray:
        """What joining group i with each group changes in the criterion: below 0 favours joining."""
        frames = self.frames[i] + self.frames
        joined = _log_dets(frames, self.sums[i] + self.sums, self.squares[i] + self.squares)
        weight = numpy.minimum(1.0, EVIDENCE / frames)
        fit = 0.5 * weight * (frames * joined - self.frames[i] * self.log_dets[i] - self.frames * self.log_dets)
        costs = fit - PENALTY * 0.5 * self.parameters * numpy.log(weight * frames)
        costs[i] = numpy.inf
        costs[[n for n, group in enumerate(self.members) if not group]] = numpy.inf
        return costs

    def join(self, fewest: int, while_alike: bool) -> None:
        """Joins the closest two groups until `fewest` are left, or, `while_alike`, until no two are alike."""
        left = sum(1 for group in self.members if group)
        while left > fewest:
            i, j = numpy.unravel_index(numpy.argmin(self.costs), self.costs.shape)
            if while_alike and self.costs[i, j] > 0:
                return
            self.frames[i] += self.frames[j]
            self.sums[i] += self.sums[j]
            self.squares[i] += self.squares[j]
            self.log_dets[i] = _log_dets(self.frames[i:i + 1], self.sums[i:i + 1], self.squares[i:i + 1])[0]
            self.members[i], self.members[j] = self.members[i] + self.members[j], []
            self.costs[j, :] = self.costs[:, j] = numpy.inf
            self.costs[i, :] = self.costs[:, i] = self._costs(i)
            left -= 1

    def found(self) -> tuple[VoiceSums, list[list[int]]]:
        kept = [n for n, group in enumerate(self.members) if group]
        return VoiceSums(self.frames[kept], self.sums[kept], self.squares[kept]), [self.members[n] for n in kept]


def _grouped(voices: VoiceSums, members: list[list[int]], fewest: int, while_alike: bool) -> tuple[VoiceSums, list[list[int]]]:
    groups = _Groups(voices, members)
    groups.join(fewest, while_alike)
    return groups.found()


def _part(voices: VoiceSums, first: int, last: int) -> VoiceSums:
    return VoiceSums(voices.frames[first:last], voices.sums[first:last], voices.squares[first:last])


def _likelihoods(stretches: VoiceSums, voices: VoiceSums) -> numpy.ndarray:
    """The log-likelihood of each stretch's frames under each voice's Gaussian, stretch by voice."""
    means = voices.sums / voices.frames[:, None]
    covariances = voices.squares / voices.frames[:, None, None] - means[:, :, None] * means[:, None, :]
    covariances += _RIDGE * numpy.eye(voices.sums.shape[1])
    inverses, log_dets = numpy.linalg.inv(covariances), numpy.linalg.slogdet(covariances)[1]
    # The trace of each stretch's scatter about a voice's mean, weighted by the voice's inverse, from its sums alone.
    traces = (numpy.einsum("kij,vji->kv", stretches.squares, inverses)
              - 2 * numpy.einsum("ki,vij,vj->kv", stretches.sums, inverses, means)
              + stretches.frames[:, None] * numpy.einsum("vi,vij,vj->v", means, inverses, means)[None, :])
    return -0.5 * (stretches.frames[:, None] * log_dets[None, :] + traces)


def _refined(stretches: VoiceSums, labels: numpy.ndarray, rounds: int = 3) -> numpy.ndarray:
    """Each stretch moved to the voice that explains it best, the voices taken again from their stretches:
    a stretch grouped early, before its voice was known well, may have joined the wrong one."""
    for _ in range(rounds):
        count = labels.max() + 1
        voices = VoiceSums(*(numpy.array([getattr(stretches, field)[labels == voice].sum(axis=0) for voice in range(count)])
                             for field in ("frames", "sums", "squares")))
        moved = numpy.argmax(_likelihoods(stretches, voices), axis=1)
        if numpy.array_equal(moved, labels) or len(numpy.unique(moved)) < count:
            break
        labels = moved
    return labels


def _first_hearings(voices: VoiceSums) -> numpy.ndarray:
    """For each stretch, the first stretch with the same sound: itself, or an earlier one it repeats (a
    replayed clip, an intro heard again). Any two stretches of speech said anew lie far further apart."""
    means = voices.sums / voices.frames[:, None]
    squared = numpy.einsum("ij,ij->i", means, means)
    first = numpy.arange(len(means))
    for start in range(0, len(means), _ROWS):
        rows = slice(start, start + _ROWS)
        distances = squared[rows, None] + squared[None, :] - 2 * means[rows] @ means.T
        alike = (distances < REPEAT_DISTANCE**2) & (numpy.abs(voices.frames[rows, None] - voices.frames[None, :])
                                                     <= 0.1 * voices.frames[rows, None])
        earlier = numpy.argmax(alike, axis=1)
        first[rows] = numpy.minimum(first[rows], numpy.where(alike.any(axis=1), earlier, first[rows]))
    # A repeat of a repeat goes back to the first hearing.
    return first[first]


def voices_of(stretches: VoiceSums, speakers: int | None = None) -> numpy.ndarray:
    """The voice (0, 1, ...) of each stretch, or -1 for one too short to tell; `speakers` None finds
    how many voices there are."""
    usable = numpy.flatnonzero(stretches.frames >= SHORTEST)
    labels = numpy.full(len(stretches.frames), -1)
    if not len(usable):
        return labels
    heard = VoiceSums(stretches.frames[usable], stretches.sums[usable], stretches.squares[usable])
    # The same sound heard again is no further evidence of a voice: counted again, a few sentences
    # replayed would each look like a voice of their own.
    first = _first_hearings(heard)
    anew = numpy.flatnonzero(first == numpy.arange(len(first)))
    voices = VoiceSums(heard.frames[anew], heard.sums[anew], heard.squares[anew])
    # Each block is grouped only as far as the criterion goes, even with a number given, so that its
    # groups stay one voice each for the grouping of all blocks together.
    found = [_grouped(_part(voices, block, block + _BLOCK), [[n] for n in range(block, min(block + _BLOCK, len(anew)))],
                      speakers or 1, True) for block in range(0, len(anew), _BLOCK)]
    joined = VoiceSums(*(numpy.concatenate([getattr(sums, field) for sums, _ in found]) for field in ("frames", "sums", "squares")))
    _, members = _grouped(joined, [group for _, groups in found for group in groups], speakers or 1, speakers is None)
    grouped = numpy.zeros(len(anew), dtype=int)
    for voice, group in enumerate(members):
        grouped[group] = voice
    by_first = numpy.zeros(len(first), dtype=int)
    by_first[anew] = _refined(voices, grouped)
    grouped = by_first[first]
    # Voices are numbered by when they are first heard.
    order = {voice: number for number, voice in enumerate(dict.fromkeys(grouped.tolist()))}
    labels[usable] = [order[voice] for voice in grouped.tolist()]
    return labels
