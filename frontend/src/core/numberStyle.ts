import type { Segment, TranscriptionResult, Word } from "./transcript";

/** How numbers are written in the transcript: "10" or "ten". */
export type NumberStyle = "digits" | "words";
export const NUMBER_STYLE_KEY = "quillcut:numberStyle";
export const DEFAULT_NUMBER_STYLE: NumberStyle = "digits";

export function readNumberStyle(storage: Pick<Storage, "getItem">): NumberStyle {
  return storage.getItem(NUMBER_STYLE_KEY) === "words" ? "words" : DEFAULT_NUMBER_STYLE;
}

const UNITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
  "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"];
const TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];
const SCALES: Array<[string, number]> = [["billion", 1e9], ["million", 1e6], ["thousand", 1e3]];
/** Digits written as words only up to this; longer figures (phone numbers, codes) stay as they are. */
const LARGEST = 999_999_999_999;

const PUNCTUATION = /^([("“']*)(.*?)([.,!?;:)"”']*)$/;

function split(text: string): [string, string, string] {
  const [, lead = "", core = "", trail = ""] = PUNCTUATION.exec(text) ?? [];
  return [lead, core, trail];
}

function valueOfWord(core: string): number | null {
  const lower = core.toLowerCase();
  const unit = UNITS.indexOf(lower);
  if (unit >= 0) return unit;
  const tens = TENS.indexOf(lower);
  if (tens >= 2) return tens * 10;
  const [first, second] = lower.split("-");
  const tensOf = TENS.indexOf(first ?? "");
  const unitOf = UNITS.indexOf(second ?? "");
  return tensOf >= 2 && unitOf >= 1 && unitOf <= 9 ? tensOf * 10 + unitOf : null;
}

function scaleOf(core: string): number | null {
  const lower = core.toLowerCase();
  if (lower === "hundred") return 100;
  return SCALES.find(([name]) => name === lower)?.[1] ?? null;
}

/** Below a thousand, in words. */
function hundreds(value: number): string[] {
  const parts: string[] = [];
  if (value >= 100) parts.push(UNITS[Math.floor(value / 100)]!, "hundred");
  const rest = value % 100;
  if (rest >= 20) parts.push(TENS[Math.floor(rest / 10)]! + (rest % 10 ? `-${UNITS[rest % 10]}` : ""));
  else if (rest > 0 || parts.length === 0) parts.push(UNITS[rest]!);
  return parts;
}

/** A whole number in words, each element an editor word ("twenty-five" stays one). */
export function numberWords(value: number): string[] {
  if (value < 1000) return hundreds(value);
  const parts: string[] = [];
  let rest = value;
  for (const [name, size] of SCALES) {
    if (rest >= size) {
      parts.push(...hundreds(Math.floor(rest / size)), name);
      rest %= size;
    }
  }
  return rest ? [...parts, ...hundreds(rest)] : parts;
}

/** The longest run of number words from `from`, as [value, words used], or null when none starts there. */
function numberAt(words: readonly Word[], from: number): [number, number] | null {
  let total = 0;
  let group = 0;
  let used = 0;
  let seen = false;
  for (let i = from; i < words.length; i++) {
    const [lead, core, trail] = split(words[i]!.word);
    if (lead && i > from) break;
    const value = valueOfWord(core);
    const scale = scaleOf(core);
    if (value !== null && (group % 100 === 0 || value < 10) && !(group % 10 !== 0 && value < 10)) {
      group += value;
      seen = true;
    } else if (scale !== null && seen) {
      if (scale === 100) group = (group || 1) * 100;
      else {
        total += (group || 1) * scale;
        group = 0;
      }
    } else if (core.toLowerCase() === "and" && seen && group % 100 === 0 && group > 0 && !trail) {
      // "one hundred and five": the "and" belongs to the number only when a number follows.
      const next = words[i + 1] ? valueOfWord(split(words[i + 1]!.word)[1]) : null;
      if (next === null) break;
    } else break;
    used = i - from + 1;
    if (trail) break;
  }
  return seen ? [total + group, used] : null;
}

function joined(words: readonly Word[], text: string): Word {
  const first = words[0]!;
  const last = words[words.length - 1]!;
  return { ...first, word: text, end: last.end, confidence: Math.min(...words.map((w) => w.confidence)) };
}

function toDigits(words: readonly Word[]): Word[] {
  const out: Word[] = [];
  for (let i = 0; i < words.length; ) {
    const found = numberAt(words, i);
    if (!found) {
      out.push(words[i]!);
      i += 1;
      continue;
    }
    const [value, used] = found;
    // A lone "one" is far more often a pronoun ("no one", "the first one") than a count.
    if (used === 1 && value === 1) {
      out.push(words[i]!);
      i += 1;
      continue;
    }
    const run = words.slice(i, i + used);
    const [lead] = split(run[0]!.word);
    const [, , trail] = split(run[run.length - 1]!.word);
    out.push(joined(run, `${lead}${value}${trail}`));
    i += used;
  }
  return out;
}

function toWords(words: readonly Word[]): Word[] {
  return words.flatMap((word) => {
    const [lead, core, trail] = split(word.word);
    if (!/^\d{1,3}(,\d{3})*$|^\d+$/.test(core)) return [word];
    const value = Number(core.replaceAll(",", ""));
    if (!Number.isSafeInteger(value) || value > LARGEST) return [word];
    const parts = numberWords(value);
    // Each part gets a share of the word's time after the length of its text.
    const letters = parts.reduce((sum, part) => sum + part.length, 0);
    let at = word.start;
    return parts.map((part, index) => {
      const end = index === parts.length - 1 ? word.end : at + ((word.end - word.start) * part.length) / letters;
      const text = `${index === 0 ? lead : ""}${part}${index === parts.length - 1 ? trail : ""}`;
      const piece = { ...word, word: text, start: at, end };
      at = end;
      return piece;
    });
  });
}

/** The words with every number written in the style. */
export function styledWords(words: readonly Word[], style: NumberStyle): Word[] {
  return style === "digits" ? toDigits(words) : toWords(words);
}

/** The transcript with every number written in the style, in its segments and its word list alike. */
export function styledTranscript(result: TranscriptionResult, style: NumberStyle): TranscriptionResult {
  if (!result || !Array.isArray(result.segments)) return result;
  const segments: Segment[] = result.segments.map((segment) => {
    const words = styledWords(segment.words ?? [], style);
    return { ...segment, words, text: words.map((w) => w.word).join(" ") };
  });
  return { ...result, segments, words: segments.flatMap((segment) => segment.words) };
}
