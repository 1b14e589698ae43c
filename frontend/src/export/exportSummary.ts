import type { CopyDecision, ExportedFile } from "./exportRun";

function clockText(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  const [h, m, s] = [Math.floor(whole / 3600), Math.floor((whole % 3600) / 60), whole % 60];
  const pad = (n: number) => String(n).padStart(2, "0");
  return h > 0 ? `${h}:${pad(m)}:${pad(s)}` : `${m}:${pad(s)}`;
}

function sizeText(bytes: number): string {
  const units = ["bytes", "KB", "MB", "GB"];
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit++;
  }
  return unit === 0 ? `${value} bytes` : `${value.toFixed(value < 10 ? 1 : 0)} ${units[unit]}`;
}

function ordinal(n: number): string {
  const tens = n % 100;
  const suffix = tens >= 11 && tens <= 13 ? "th" : (["th", "st", "nd", "rd"][n % 10] ?? "th");
  return `${n}${suffix}`;
}

/** What a running export is doing: waiting for others to end, with its place in line, or exporting. */
export function exportStatusText(placeInLine: number | null): string {
  return placeInLine === null ? "Exporting..." : `Waiting for another export… (${ordinal(placeInLine)} in line)`;
}

/** The finished export's length and size, as the panel shows them under its path. */
export function exportedFileSummary(file: ExportedFile): string {
  return `${clockText(file.duration)} long · ${sizeText(file.sizeBytes)}`;
}

function listed(items: string[]): string {
  return items.length < 2 ? (items[0] ?? "") : `${items.slice(0, -1).join(", ")} and ${items[items.length - 1]}`;
}

/** What fast mode will do with this edit, as the service decided it; a general rule while it has not said. */
export function fastModeText(decision: CopyDecision | null): string {
  if (!decision) return "Fast mode copies the streams when the edit changes nothing in them; otherwise it re-encodes.";
  if (decision.streamCopy) return "Fast mode copies the streams: no quality loss, exports in seconds.";
  return `This edit must be re-encoded for its ${listed(decision.reasons)}, so fast mode takes as long as Re-encode.`;
}
