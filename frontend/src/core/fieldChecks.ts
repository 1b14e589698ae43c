/**
 * Checks of the values a project file or an autosave holds, applied where they enter: a field of
 * the wrong type, or a time that is not a finite number of 0 seconds or more, would otherwise
 * reach the views and end in the error screen. A problem is named by its field, as
 * in "timelineMarkers[2].time".
 */

/** A field's problem as a sentence, or null when the value is fine. */
export type Check = (value: unknown, field: string) => string | null;

export const isObject = (value: unknown): value is Record<string, unknown> =>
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

export const finite = is((v) => typeof v === "number" && Number.isFinite(v), "a finite number");
export const time = is((v) => typeof v === "number" && Number.isFinite(v) && v >= 0, "a time of 0 seconds or more");
export const positive = is((v) => typeof v === "number" && Number.isFinite(v) && v > 0, "a number above 0");
export const text = is((v) => typeof v === "string", "a text");
export const flag = is((v) => typeof v === "boolean", "true or false");
const idOrNumber = is((v) => typeof v === "string" || (typeof v === "number" && Number.isFinite(v)), "a text or a number");

/** Absent and null are fine; anything else is checked. */
export const optional =
  (check: Check): Check =>
  (value, field) =>
    value == null ? null : check(value, field);

/** Anything passes: for members that loading takes only when they have the right type. */
export const anything: Check = () => null;

export function record(fields: Record<string, Check>): Check {
  return (value, field) => {
    if (!isObject(value)) return `The project's ${field} must be a record, not ${shown(value)}`;
    for (const [name, check] of Object.entries(fields)) {
      const problem = check(value[name], `${field}.${name}`);
      if (problem) return problem;
    }
    return null;
  };
}

export function listOf(item: Check): Check {
  return (value, field) => {
    if (!Array.isArray(value)) return `The project's ${field} must be a list, not ${shown(value)}`;
    for (let i = 0; i < value.length; i++) {
      const problem = item(value[i], `${field}[${i}]`);
      if (problem) return problem;
    }
    return null;
  };
}

export const word = record({ word: text, start: time, end: time, confidence: optional(finite), speaker: optional(text), unaligned: optional(flag) });
export const segment = record({
  id: optional(idOrNumber),
  start: time,
  end: time,
  text,
  words: listOf(word),
  speaker: optional(text),
});

/**
 * A zone with these extra fields. Zone times, and entries that are no records at all, are judged
 * by the editor's own zone rules once the media's length is known: such zones are dropped and
 * counted, not refused.
 */
export const zone =
  (extra: Record<string, Check> = {}): Check =>
  (value, field) =>
    isObject(value) ? record({ id: optional(text), ...extra })(value, field) : null;
