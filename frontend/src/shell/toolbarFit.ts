/** The measured widths of the toolbar's panel buttons (and their separators), each with its gap. */
export interface ToolbarWidths {
  /** With icon and label, in toolbar order. */
  full: readonly number[];
  /** With the icon alone. */
  compact: readonly number[];
}

/** How the panel buttons are drawn: with labels or icons only, and how many stay before "More". */
export interface ToolbarFit {
  compact: boolean;
  shown: number;
}

const sum = (widths: readonly number[]) => widths.reduce((total, width) => total + width, 0);

/**
 * Fits the panel buttons into `available` pixels: labels while everything fits, icons alone
 * when only that fits, and otherwise as many icons as fit beside the "More" button (`more`
 * pixels), the rest going into its menu. Nothing is ever cut off.
 */
export function fitToolbar({ full, compact }: ToolbarWidths, available: number, more: number): ToolbarFit {
  if (sum(full) <= available) return { compact: false, shown: full.length };
  if (sum(compact) <= available) return { compact: true, shown: compact.length };
  let used = more;
  let shown = 0;
  while (shown < compact.length && used + compact[shown] <= available) used += compact[shown++];
  return { compact: true, shown };
}
