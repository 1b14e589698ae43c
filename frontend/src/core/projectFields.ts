/**
 * The shape of every project member the views read, checked where a project or an autosave
 * enters: a field of the wrong type, a time that is not a finite number of 0 seconds or more,
 * or segments whose words do not add up to the words would otherwise reach the views and end in
 * the error screen (issue 19). A problem is named by its field, as in "timelineMarkers[2].time".
 */

/** A field's problem as a sentence, or null when the value is fine. */
type Check = (value: unknown, field: string) => string | null;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function shown(value: unknown): string {
  if (typeof value === "number") return String(value);
  if (typeof value === "string") return JSON.stringify(value.length > 40 ? `${value.slice(0, 40)}…` : value);
  if (Array.isArray(value)) return "a list";
  return value === null ? "null" : typeof value === "object" ? "a record" : String(value);
}

const is =
  (accepts: (value: unknown) => boolean, what: string): Check =>
  (value, field) =>
    accepts(value) ? null : `The project's ${field} must be ${what}, not ${shown(value)}`;

const finite = is((v) => typeof v === "number" && Number.isFinite(v), "a finite number");
const time = is((v) => typeof v === "number" && Number.isFinite(v) && v >= 0, "a time of 0 seconds or more");
const positive = is((v) => typeof v === "number" && Number.isFinite(v) && v > 0, "a number above 0");
const text = is((v) => typeof v === "string", "a text");
const flag = is((v) => typeof v === "boolean", "true or false");
const idOrNumber = is((v) => typeof v === "string" || (typeof v === "number" && Number.isFinite(v)), "a text or a number");

/** Absent and null are fine; anything else is checked. */
const optional =
  (check: Check): Check =>
  (value, field) =>
    value == null ? null : check(value, field);

function record(fields: Record<string, Check>): Check {
  return (value, field) => {
    if (!isObject(value)) return `The project's ${field} must be a record, not ${shown(value)}`;
    for (const [name, check] of Object.entries(fields)) {
      const problem = check(value[name], `${field}.${name}`);
      if (problem) return problem;
    }
    return null;
  };
}

function listOf(item: Check): Check {
  return (value, field) => {
    if (!Array.isArray(value)) return `The project's ${field} must be a list, not ${shown(value)}`;
    for (let i = 0; i < value.length; i++) {
      const problem = item(value[i], `${field}[${i}]`);
      if (problem) return problem;
    }
    return null;
  };
}

const word = record({ word: text, start: time, end: time, confidence: optional(finite), speaker: optional(text) });
const segment = record({
  id: optional(idOrNumber),
  start: time,
  end: time,
  text,
  words: listOf(word),
  speaker: optional(text),
});
// Zone times, and entries that are no records at all, are judged by the editor's own zone rules
// once the media's length is known: such zones are dropped and counted, not refused.
const zone =
  (extra: Record<string, Check> = {}): Check =>
  (value, field) =>
    isObject(value) ? record({ id: optional(text), ...extra })(value, field) : null;

const PROJECT: Record<string, Check> = {
  videoPath: optional(text),
  exportedAudioPath: optional(text),
  transcriptionModel: optional(text),
  language: optional(text),
  words: optional(listOf(word)),
  segments: optional(listOf(segment)),
  cutRanges: optional(listOf(zone({ trimGroupId: optional(text) }))),
  deletedRanges: optional(listOf(zone())),
  muteRanges: optional(listOf(zone())),
  gainRanges: optional(listOf(zone({ gainDb: finite }))),
  speedRanges: optional(listOf(zone({ speed: positive }))),
  globalGainDb: optional(finite),
  silenceTrimGroups: optional(
    listOf(
      record({
        id: text,
        sourceRanges: listOf(record({ start: time, end: time, duration: optional(finite) })),
        settings: record({ minSilenceMs: finite, silenceDb: finite, preBufferMs: finite, postBufferMs: finite }),
      }),
    ),
  ),
  timelineMarkers: optional(listOf(record({ id: text, time, label: text, color: text }))),
  zoomConfig: optional(record({ enabled: flag, zoomFactor: positive, panX: finite, panY: finite })),
  additionalClips: optional(listOf(record({ id: text, path: text, label: text }))),
  backgroundMusic: optional(
    record({
      path: text,
      volumeDb: finite,
      duckingEnabled: flag,
      duckingDb: finite,
      duckingAttackMs: finite,
      duckingReleaseMs: finite,
    }),
  ),
};

/** The first problem of a project record's members, or null when every member the views read is sound. */
export function projectFieldProblem(value: Record<string, unknown>): string | null {
  for (const [name, check] of Object.entries(PROJECT)) {
    const problem = check(value[name], name);
    if (problem) return problem;
  }
  const segments = (value.segments ?? []) as { words: unknown[] }[];
  const words = (value.words ?? []) as unknown[];
  const inSegments = segments.reduce((count, s) => count + s.words.length, 0);
  if (segments.length > 0 && inSegments !== words.length) {
    return `The project's segments hold ${inSegments} words, but its words list has ${words.length}`;
  }
  return null;
}
