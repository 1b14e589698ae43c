/** The measured widths of the toolbar's panel buttons (and their separators), each with its gap. */
export interface ToolbarWidths {
  /** With icon and label, in toolbar order. */
  full: readonly number[];
  /** With the icon alone. */
  compact: readonly number[];
}

/** How the panel buttons are drawn: how many lead with their labels, the rest as icons, and how many stay before "More". */
export interface ToolbarFit {
  labelled: number;
  shown: number;
}

const sum = (widths: readonly number[]) => widths.reduce((total, width) => total + width, 0);

/**
 * Fits the panel buttons into `available` pixels: every label that fits is shown, from the left,
 * the buttons after them as icons alone; when not even all the icons fit, as many icons as fit
 * beside the "More" button (`more` pixels), the rest going into its menu. Nothing is ever cut off.
 */
export function fitToolbar({ full, compact }: ToolbarWidths, available: number, more: number): ToolbarFit {
  let labelled = full.length;
  let used = sum(full);
  while (labelled > 0 && used > available) {
    labelled--;
    used += compact[labelled] - full[labelled];
  }
  if (used <= available) return { labelled, shown: full.length };
  used = more;
  let shown = 0;
  while (shown < compact.length && used + compact[shown] <= available) used += compact[shown++];
  return { labelled: 0, shown };
}
