import { storedForm, type SchemaFields } from "./documentSchema";

type FieldName = keyof SchemaFields;

/**
 * The texts of list entries, by field. Records are immutable, so an entry's text is kept with it:
 * an edit re-serialises the entries it made, not the thousands of words and cuts it kept. A list's
 * stored form is taken entry by entry, as the schema's stored forms are element-wise.
 */
const entryTexts = new Map<FieldName, WeakMap<object, string>>();

/**
 * The latest list of each field with its text. Lists are immutable too, so the snapshot and the
 * autosave of an edit join again only the lists it replaced. One list a field, not every list the
 * undo history holds: each text of the words is megabytes.
 */
const listTexts = new Map<FieldName, { list: readonly unknown[]; text: string }>();

function entryText(field: FieldName, entry: unknown): string {
  let texts = entryTexts.get(field);
  if (!texts) entryTexts.set(field, (texts = new WeakMap()));
  const known = typeof entry === "object" && entry !== null ? texts.get(entry) : undefined;
  if (known !== undefined) return known;
  const text = JSON.stringify(storedForm(field, [entry])).slice(1, -1);
  if (typeof entry === "object" && entry !== null) texts.set(entry, text);
  return text;
}

/** A field's value as JSON text in the form project files hold it. */
export function fieldText(field: FieldName, value: unknown): string {
  if (!Array.isArray(value)) return JSON.stringify(storedForm(field, value)) ?? "null";
  const latest = listTexts.get(field);
  if (latest?.list === value) return latest.text;
  const text = `[${value.map((entry) => entryText(field, entry)).join(",")}]`;
  listTexts.set(field, { list: value, text });
  return text;
}

/**
 * The JSON text of an object from its members' names and texts, in order. It is added up piece by
 * piece rather than joined: the engines then keep the pieces by reference instead of copying
 * megabytes of words for every edit, and a text of another length compares unequal at once.
 */
export function objectText(members: readonly (readonly [string, string])[]): string {
  let text = "{";
  members.forEach(([name, value], i) => {
    text += `${i > 0 ? "," : ""}${JSON.stringify(name)}:` + value;
  });
  return text + "}";
}
