import type { ServiceModels } from "../platform/serviceClient";
import { gainRangeGain_dbBounds, speedZoneSpeedBounds, zoneKindValues } from "../platform/serviceSchema";
import { finite, positive, type Check } from "./fieldChecks";

export interface TimeRange {
  id: string;
  start: number;
  end: number;
}

/** The number a zone of some kinds carries beside its times. */
interface ZoneValue {
  /** The zone record's field that holds it. */
  field: string;
  /** The least and greatest value the service exports, from its schema; the store keeps a value inside them. */
  bounds: { minimum: number; maximum: number };
  /** How a project file's value is checked. */
  check: Check;
  /** The value the toolbar offers for new zones until the user picks another. */
  initial: number;
  /** The range and step of the inputs that edit it. */
  min: number;
  max: number;
  step: number;
  /** The name the export request gives it. */
  exportName: string;
}

/** The kinds of zone, by the engine's names for them. */
export type ZoneKind = ServiceModels["ZoneKind"];

interface ZoneKindRow {
  /** The document's list of these zones. */
  list: string;
  idPrefix: string;
  /** The kind's name on buttons, filters and toggles. */
  label: string;
  /** The zone editor's section heading. */
  heading: string;
  /** The document counts of the info bar. */
  plural: string;
  colour: string;
  value: ZoneValue | null;
  /** The member the export request sends these zones in; cuts go as the keep segments instead. */
  exportList: string | null;
}

/**
 * Every zone kind's row, keyed by the engine's names, so a kind the engine adds fails the type
 * check until it has one. A kind is one row: the store, the project file and autosave, the views
 * and the export request all read it, so a new kind is a new row plus the way the views draw it.
 */
const ZONE_KIND_ROWS = {
  cut: {
    list: "cutRanges",
    idPrefix: "cut_",
    label: "Cut",
    heading: "Cut Zones",
    plural: "cuts",
    colour: "#ef4444",
    value: null,
    exportList: null,
  },
  mute: {
    list: "muteRanges",
    idPrefix: "mute_",
    label: "Mute",
    heading: "Mute Zones",
    plural: "mutes",
    colour: "#3b82f6",
    value: null,
    exportList: "mute_ranges",
  },
  gain: {
    list: "gainRanges",
    idPrefix: "gain_",
    label: "Gain",
    heading: "Sound Gain",
    plural: "gains",
    colour: "#f59e0b",
    // The inputs suggest −24 .. 24 dB; a level typed beyond them is kept as far as the service's bounds.
    value: { field: "gainDb", bounds: gainRangeGain_dbBounds, check: finite, initial: 3, min: -24, max: 24, step: 0.5, exportName: "gain_db" },
    exportList: "gain_ranges",
  },
  speed: {
    list: "speedRanges",
    idPrefix: "speed_",
    label: "Speed",
    heading: "Speed Adjust",
    plural: "speeds",
    colour: "#10b981",
    value: {
      field: "speed",
      bounds: speedZoneSpeedBounds,
      check: positive,
      initial: 1.25,
      min: speedZoneSpeedBounds.minimum,
      max: speedZoneSpeedBounds.maximum,
      step: 0.05,
      exportName: "speed",
    },
    exportList: "speed_ranges",
  },
} as const satisfies Record<ZoneKind, ZoneKindRow>;

type Rows = typeof ZONE_KIND_ROWS;
type Row = { [K in ZoneKind]: { kind: K } & Rows[K] }[ZoneKind];

/**
 * Every zone kind's row with its kind, in the engine's order, which is the order lists, sections
 * and toggles show them. Its type is stated: spreading the row of a kind not yet narrowed loses
 * which row it is.
 */
export const ZONE_KIND_TABLE = zoneKindValues.map((kind) => ({ kind, ...ZONE_KIND_ROWS[kind] })) as readonly Row[];

export type ZoneKindInfo<K extends ZoneKind = ZoneKind> = Extract<Row, { kind: K }>;
/** The kinds whose zones carry a number. */
export type ValuedZoneKind = Extract<Row, { value: object }>["kind"];

type ValueFields<K extends ZoneKind> = ZoneKindInfo<K>["value"] extends { field: infer F extends string } ? Record<F, number> : unknown;
/** A cut may name the silence trim group whose pass made it. */
type KindFields<K extends ZoneKind> = K extends "cut" ? { trimGroupId?: string } : unknown;

/** A zone of one kind: its times and id, and the number its kind carries. */
export type ZoneRecord<K extends ZoneKind = ZoneKind> = TimeRange & ValueFields<K> & KindFields<K>;

/** The document's zone lists, one per kind. */
export type ZoneLists = { [R in Row as R["list"]]: ZoneRecord<R["kind"]>[] };
export type ZoneListName = keyof ZoneLists;

export const ZONE_KINDS: readonly ZoneKind[] = zoneKindValues;

const BY_KIND = Object.fromEntries(ZONE_KIND_TABLE.map((row) => [row.kind, row])) as { [K in ZoneKind]: ZoneKindInfo<K> };

export const zoneKind = <K extends ZoneKind>(kind: K): ZoneKindInfo<K> => BY_KIND[kind];

/** The zones of one kind in a document or state. */
export const zonesOf = <K extends ZoneKind>(lists: ZoneLists, kind: K): ZoneRecord<K>[] =>
  lists[BY_KIND[kind].list] as ZoneRecord<K>[];

/** Just the zone lists of a document or state. */
export function zoneListsOf(lists: ZoneLists): ZoneLists {
  return Object.fromEntries(ZONE_KIND_TABLE.map((row) => [row.list, lists[row.list]])) as unknown as ZoneLists;
}

/** Every zone list of a document, by kind. */
export function zoneListsByKind(lists: ZoneLists): Record<ZoneKind, readonly ZoneRecord[]> {
  return Object.fromEntries(ZONE_KIND_TABLE.map((row) => [row.kind, lists[row.list]])) as unknown as Record<ZoneKind, readonly ZoneRecord[]>;
}

/** The value a zone of this kind carries, or undefined for kinds without one. */
export function zoneValue(kind: ZoneKind, zone: TimeRange): number | undefined {
  const value = BY_KIND[kind].value;
  return value ? (zone as unknown as Record<string, number>)[value.field] : undefined;
}

/** The zone-drawing mode of the toolbar: the kind a press on the transcript or the timeline makes, or none. */
export type ZoneMode = ZoneKind | null;

/** The toolbar button of a kind turns its mode on, or off when it was on. */
export const toggledZoneMode = (current: ZoneMode, kind: ZoneKind): ZoneMode => (current === kind ? null : kind);

/** The number each valued kind gives new zones, as the toolbar holds it. */
export type ZoneModeValues = Record<ValuedZoneKind, number>;

export const INITIAL_ZONE_MODE_VALUES = Object.fromEntries(
  ZONE_KIND_TABLE.flatMap((row) => (row.value ? [[row.kind, row.value.initial]] : [])),
) as ZoneModeValues;

/** The number a new zone of this kind gets from the toolbar's values; none for kinds without one. */
export const newZoneValue = (kind: ZoneKind, values: ZoneModeValues): number | undefined =>
  kind in values ? values[kind as ValuedZoneKind] : undefined;
