/** Vertical placement of the transcript's segments: measured heights where known, estimates elsewhere. */
export class SegmentLayout {
  private readonly offsets: Float64Array;

  constructor(readonly heights: readonly number[]) {
    this.offsets = new Float64Array(heights.length + 1);
    for (let i = 0; i < heights.length; i++) this.offsets[i + 1] = this.offsets[i]! + heights[i]!;
  }

  get totalHeight(): number {
    return this.offsets[this.heights.length]!;
  }

  top(index: number): number {
    return this.offsets[index]!;
  }

  bottom(index: number): number {
    return this.offsets[index + 1]!;
  }

  /** The first segment whose bottom lies below y. */
  private indexAt(y: number): number {
    let low = 0;
    let high = this.heights.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (this.offsets[mid + 1]! <= y) low = mid + 1;
      else high = mid;
    }
    return low;
  }

  /** Segments [first, last) that reach into the view widened by `overscan` pixels on each side. */
  visibleRange(scrollTop: number, viewHeight: number, overscan: number): [number, number] {
    const first = this.indexAt(Math.max(0, scrollTop - overscan));
    const last = Math.min(this.heights.length, this.indexAt(scrollTop + viewHeight + overscan) + 1);
    return [first, last];
  }

  /** The scroll offset that centres [top, bottom) in the view, within the list. */
  centredScrollTop(top: number, bottom: number, viewHeight: number): number {
    const wanted = (top + bottom) / 2 - viewHeight / 2;
    return Math.max(0, Math.min(wanted, this.totalHeight - viewHeight));
  }
}

/** The segment holding a global word index, by binary search over the segments' first indices. */
export function segmentOfWord(starts: readonly { globalStartIndex: number; words: readonly unknown[] }[], index: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const segment = starts[mid]!;
    if (index < segment.globalStartIndex) high = mid - 1;
    else if (index >= segment.globalStartIndex + segment.words.length) low = mid + 1;
    else return mid;
  }
  return -1;
}

/** A first guess of a segment's height before it is measured: lines of text at the given width. */
export function estimateSegmentHeight(characters: number, hasSpeaker: boolean, width: number): number {
  const charactersPerLine = Math.max(20, Math.floor((width - 32) / 7.2));
  const lines = Math.max(1, Math.ceil(characters / charactersPerLine));
  return 16 + lines * 24 + (hasSpeaker ? 18 : 0);
}
