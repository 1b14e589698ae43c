import {
  INITIAL_ZOOM_CONFIG,
  type AdditionalClip,
  type BackgroundMusic,
  type SilenceTrimGroup,
  type TimelineMarker,
  type ZoomConfig,
} from "./documentRecords";
import {
  anything,
  finite,
  flag,
  isObject,
  listOf,
  optional,
  positive,
  record,
  segment,
  text,
  time,
  word,
  zone,
  type Check,
} from "./fieldChecks";
import { mediaUrl } from "./mediaAddress";
import { indexSegments, unindexSegment, type IndexedSegment, type Segment, type Word } from "./transcript";
import { ZONE_KIND_TABLE, type ZoneKind, type ZoneKindInfo, type ZoneRecord } from "./zoneKinds";

type StoredRecord = { readonly [member: string]: unknown };

/** One field of the document as the store holds it, and where it goes besides. */
interface FieldDescriptor<T, Stored = T> {
  /** Its value in a fresh editor and when a project or autosave lacks it. */
  initial: T;
  /** Whether project files carry it: always, only when it is not null, or not at all. */
  file: "always" | "whenSet" | false;
  autosave: boolean;
  /** Whether changing it counts as an unsaved change. */
  unsaved: boolean;
  /** Whether undo restores it (and a change to it is an undo step). */
  undo: boolean;
  /** How a project file's or an autosave's member is checked before loading. */
  check: Check;
  /** The form project files, the autosave and the unsaved check hold, when it differs from the store's. */
  stored?(value: T): Stored;
  /** The value of a checked record; by default its member, or the initial value when absent. */
  read?(record: StoredRecord, context: { backendUrl: string }): T;
}

/** Keeps `undo` and `file` as literals, so the document's and the project file's types follow from them. */
const field =
  <T, Stored = T>() =>
  <U extends boolean, F extends FieldDescriptor<T>["file"]>(descriptor: FieldDescriptor<T, Stored> & { undo: U; file: F }) =>
    descriptor;

const everywhere = { file: "always", autosave: true, unsaved: true, undo: true } as const;
const everywhereWhenSet = { ...everywhere, file: "whenSet" } as const;

const finiteOrNull = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);
const listOr = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** The extra checks of a kind's zones: the number it carries, and the trim group a cut may name. */
function zoneChecks(row: ZoneKindInfo): Record<string, Check> {
  return {
    ...(row.value && { [row.value.field]: row.value.check }),
    ...(row.kind === "cut" && { trimGroupId: optional(text) }),
  };
}

/** The cut ranges, followed by the older files' `deletedRanges` reduced to id, start and end. */
function readCuts(stored: StoredRecord): ZoneRecord<"cut">[] {
  const deleted = listOr<unknown>(stored.deletedRanges).map((range) =>
    isObject(range) ? { id: range.id, start: range.start, end: range.end } : range,
  );
  return [...listOr<ZoneRecord<"cut">>(stored.cutRanges), ...(deleted as ZoneRecord<"cut">[])];
}

type ZoneListFields = { [R in ZoneKindInfo as R["list"]]: FieldDescriptor<ZoneRecord<R["kind"]>[]> & { undo: true; file: "always" } };

const ZONE_LIST_FIELDS = Object.fromEntries(
  ZONE_KIND_TABLE.map((row) => [
    row.list,
    field<ZoneRecord<ZoneKind>[]>()({
      initial: [],
      ...everywhere,
      check: optional(listOf(zone(zoneChecks(row)))),
      ...(row.kind === "cut" && { read: readCuts }),
    }),
  ]),
) as ZoneListFields;

/** A mark point survives a crash but is no part of the project; a value that is not a number is ignored. */
const markPoint = (name: string) =>
  field<number | null>()({
    initial: null,
    file: false,
    autosave: true,
    unsaved: false,
    undo: false,
    check: anything,
    read: (stored) => finiteOrNull(stored[name]),
  });

/** Members older project files used; read into today's fields, never written. */
const LEGACY_MEMBERS: Record<string, Check> = { deletedRanges: optional(listOf(zone())) };

/**
 * Every field of the document, in the order the project file holds them: its initial value,
 * whether the project file, the autosave, the unsaved check and undo carry it, and how a stored
 * value is checked. The snapshot, the project reader and writer and the autosave payload are
 * all built from here, so a new field is one entry.
 */
export const DOCUMENT_SCHEMA = {
  videoPath: field<string | null>()({ initial: null, ...everywhere, check: optional(text) }),
  // The media address follows the path, so undo brings back the media the path names.
  videoUrl: field<string | null>()({
    initial: null,
    file: false,
    autosave: false,
    unsaved: false,
    undo: true,
    check: anything,
    read: (stored, { backendUrl }) =>
      typeof stored.videoPath === "string" && stored.videoPath ? mediaUrl(backendUrl, stored.videoPath) : null,
  }),
  exportedAudioPath: field<string | null>()({ initial: null, ...everywhereWhenSet, check: optional(text) }),
  transcriptionModel: field<string | null>()({ initial: null, ...everywhereWhenSet, check: optional(text) }),
  words: field<Word[]>()({ initial: [], ...everywhere, check: optional(listOf(word)) }),
  // A segment's start index follows from the words before it, so files and the autosave leave it out.
  segments: field<IndexedSegment[], Segment[]>()({
    initial: [],
    ...everywhere,
    check: optional(listOf(segment)),
    stored: (segments) => segments.map(unindexSegment),
    read: (stored) => indexSegments(listOr<Segment>(stored.segments)),
  }),
  ...ZONE_LIST_FIELDS,
  globalGainDb: field<number>()({ initial: 0, ...everywhere, check: optional(finite) }),
  silenceTrimGroups: field<SilenceTrimGroup[]>()({
    initial: [],
    ...everywhere,
    check: optional(
      listOf(
        record({
          id: text,
          sourceRanges: listOf(record({ start: time, end: time, duration: optional(finite) })),
          settings: record({ minSilenceMs: finite, silenceDb: finite, preBufferMs: finite, postBufferMs: finite }),
        }),
      ),
    ),
  }),
  timelineMarkers: field<TimelineMarker[]>()({
    initial: [],
    ...everywhere,
    check: optional(listOf(record({ id: text, time, label: text, color: text }))),
  }),
  language: field<string>()({ initial: "", ...everywhere, check: optional(text) }),
  zoomConfig: field<ZoomConfig>()({
    initial: INITIAL_ZOOM_CONFIG,
    ...everywhere,
    check: optional(record({ enabled: flag, zoomFactor: positive, panX: finite, panY: finite })),
  }),
  additionalClips: field<AdditionalClip[]>()({
    initial: [],
    ...everywhere,
    check: optional(listOf(record({ id: text, path: text, label: text }))),
  }),
  backgroundMusic: field<BackgroundMusic | null>()({
    initial: null,
    ...everywhereWhenSet,
    check: optional(
      record({
        path: text,
        volumeDb: finite,
        duckingEnabled: flag,
        duckingDb: finite,
        duckingAttackMs: finite,
        duckingReleaseMs: finite,
      }),
    ),
  }),
  markInTime: markPoint("markInTime"),
  markOutTime: markPoint("markOutTime"),
};

type Schema = typeof DOCUMENT_SCHEMA;
type FieldName = keyof Schema;
type ValueOf<S> = S extends FieldDescriptor<infer T, infer _> ? T : never;
type StoredOf<S> = S extends FieldDescriptor<infer _, infer Stored> ? Stored : never;
type InFile<How> = { [K in FieldName]: Schema[K]["file"] extends How ? K : never }[FieldName];

/** Every schema field with the type the store holds it in. */
export type SchemaFields = { [K in FieldName]: ValueOf<Schema[K]> };

/** The fields undo restores: the document proper, with the media address. */
export type EditorDocument = { [K in FieldName as Schema[K]["undo"] extends true ? K : never]: SchemaFields[K] };

/** The document's members of a project file: those always written, and those written only when set. */
export type FileMembers = { [K in InFile<"always">]: StoredOf<Schema[K]> } & {
  [K in InFile<"whenSet">]?: NonNullable<StoredOf<Schema[K]>>;
};

type Descriptor = FieldDescriptor<unknown, unknown>;
const DESCRIPTORS = DOCUMENT_SCHEMA as unknown as Record<FieldName, Descriptor>;
const NAMES = Object.keys(DOCUMENT_SCHEMA) as FieldName[];
const named = (keep: (descriptor: Descriptor) => boolean) => NAMES.filter((name) => keep(DESCRIPTORS[name]));

export const DOCUMENT_FIELDS = named((descriptor) => descriptor.undo) as (keyof EditorDocument)[];
export const UNSAVED_FIELDS = named((descriptor) => descriptor.unsaved);
const FILE_FIELDS = named((descriptor) => descriptor.file !== false);
export const AUTOSAVE_FIELDS = named((descriptor) => descriptor.autosave);

export type UnsavedFields = Pick<SchemaFields, (typeof UNSAVED_FIELDS)[number]>;

export const INITIAL_FIELDS = Object.fromEntries(NAMES.map((name) => [name, DESCRIPTORS[name].initial])) as SchemaFields;

/** A field's value as project files, the autosave and the unsaved check hold it. */
export function storedForm(name: FieldName, value: unknown): unknown {
  const { stored } = DESCRIPTORS[name];
  return stored ? stored(value) : value;
}

/** The first problem of a record's members, or null when every member loading reads is sound. */
export function storedFieldProblem(stored: StoredRecord): string | null {
  const checks: [string, Check][] = [...NAMES.map((name) => [name, DESCRIPTORS[name].check] as [string, Check]), ...Object.entries(LEGACY_MEMBERS)];
  for (const [name, check] of checks) {
    const problem = check(stored[name], name);
    if (problem) return problem;
  }
  const segments = listOr<{ words: unknown[] }>(stored.segments);
  const words = listOr<unknown>(stored.words);
  const inSegments = segments.reduce((count, s) => count + s.words.length, 0);
  if (segments.length > 0 && inSegments !== words.length) {
    return `The project's segments hold ${inSegments} words, but its words list has ${words.length}`;
  }
  return null;
}

/** Every field of a checked record; absent members take their initial values. Zones are not yet judged. */
export function readFields(stored: StoredRecord, backendUrl: string): SchemaFields {
  const fields = Object.fromEntries(
    NAMES.map((name) => {
      const descriptor = DESCRIPTORS[name];
      return [name, descriptor.read ? descriptor.read(stored, { backendUrl }) : (stored[name] ?? descriptor.initial)];
    }),
  );
  return fields as SchemaFields;
}

/** The project file's members of the fields, in file order; a "when set" field that is null is left out. */
export function fileMembers(fields: SchemaFields): [string, unknown][] {
  return FILE_FIELDS.flatMap((name) =>
    DESCRIPTORS[name].file === "whenSet" && fields[name] === null ? [] : [[name, storedForm(name, fields[name])] as [string, unknown]],
  );
}
