import type { EditorDocument } from "./documentModel";
import { ZONE_KIND_TABLE, zoneKind, type ZoneKind } from "./zoneKinds";

const MARKER_PREFIX = "marker_";
const SHARED_ID = new RegExp(`^(?:${[...ZONE_KIND_TABLE.map((row) => row.idPrefix), MARKER_PREFIX].join("|")})(\\d+)$`);
const GROUP_ID = /^trimgrp_(\d+)$/;

function highestNumber(ids: Iterable<string>, pattern: RegExp): number {
  let highest = 0;
  for (const id of ids) {
    const number = Number(pattern.exec(id)?.[1]);
    if (Number.isSafeInteger(number) && number > highest) highest = number;
  }
  return highest;
}

function* documentIds(document: EditorDocument): Iterable<string> {
  for (const row of ZONE_KIND_TABLE) {
    for (const zone of document[row.list]) yield zone.id;
  }
  for (const marker of document.timelineMarkers) yield marker.id;
}

/**
 * The per-run id counters: one shared by zones and markers, one for silence trim groups.
 * They only grow; after a load they move past every number the loaded ids bear.
 */
export class IdCounters {
  private shared = 1;
  private groups = 1;

  zoneId(kind: ZoneKind | "marker"): string {
    return `${kind === "marker" ? MARKER_PREFIX : zoneKind(kind).idPrefix}${this.shared++}`;
  }

  groupId(): string {
    return `trimgrp_${this.groups++}`;
  }

  skipPast(document: EditorDocument): void {
    this.shared = Math.max(this.shared, highestNumber(documentIds(document), SHARED_ID) + 1);
    // Cuts may name a group the file no longer lists; a new group must not adopt them.
    const groupIds = [
      ...document.silenceTrimGroups.map((group) => group.id),
      ...document.cutRanges.flatMap((cut) => (cut.trimGroupId === undefined ? [] : [cut.trimGroupId])),
    ];
    this.groups = Math.max(this.groups, highestNumber(groupIds, GROUP_ID) + 1);
  }
}
