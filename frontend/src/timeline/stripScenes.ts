import type { ZoneKind } from "../core/documentModel";
import type { StripScene, TimelineScene } from "./timelineDrawing";
import type { TimelineMapping } from "./timelineMapping";
import type { ViewWindow } from "./viewWindow";
import { withinByKind, type ZoneIndex } from "./visibleZones";

/** What both strips draw of the document, and how big a strip is. */
export type StripContent = Omit<StripScene, "width" | "height" | "scroll" | "pixelsPerSecond" | "toX" | "displayToSource">;
type Zone = StripScene["zones"][ZoneKind][number];

/** The overview's scene: the whole timeline across its width. */
export function overviewScene(content: StripContent, mapping: TimelineMapping, size: { width: number; height: number }): StripScene {
  const pixelsPerSecond = size.width / mapping.total;
  return {
    ...content,
    ...size,
    scroll: 0,
    pixelsPerSecond,
    toX: (t) => mapping.toDisplay(t) * pixelsPerSecond,
    displayToSource: mapping.toSource,
  };
}

/**
 * The detail strip's scene: its window, holding only the zones that reach into it (found through
 * the index), so a draw costs what the window shows.
 */
export function detailScene(
  content: Omit<StripContent, "zones"> & { zoneIndexes: Record<ZoneKind, ZoneIndex<Zone>> },
  mapping: TimelineMapping,
  size: { width: number; height: number },
  view: ViewWindow,
  editing: Pick<TimelineScene, "selected" | "drawing">,
): TimelineScene {
  const { zoneIndexes, ...rest } = content;
  const pixelsPerSecond = (size.width * view.zoom) / mapping.total;
  const { scroll } = view;
  return {
    ...rest,
    ...size,
    ...editing,
    scroll,
    pixelsPerSecond,
    toX: (t) => (mapping.toDisplay(t) - scroll) * pixelsPerSecond,
    displayToSource: mapping.toSource,
    zones: withinByKind(zoneIndexes, mapping.toSource(scroll), mapping.toSource(scroll + size.width / pixelsPerSecond)),
  };
}
