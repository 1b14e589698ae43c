import type { ExportFormat } from "../platform/mediaKinds";
import { hasPicture, type Captions, type Resolution } from "./exportOptions";

// The lists the export panel's choices offer for the format and the source.

const CAPTIONS = [
  ["none", "No captions"],
  ["burn-in", "Burn-in (permanent)"],
  ["sidecar", "Sidecar SRT file"],
] as const satisfies readonly (readonly [Captions, string])[];

/** The caption choices for a format: burning in needs a picture. */
export const captionChoices = (format: ExportFormat) => CAPTIONS.filter(([captions]) => hasPicture(format) || captions !== "burn-in");

// Each named size with the height (of a landscape picture, the width of a portrait one) it scales to.
const SIZES = [
  ["720p", "720p (HD)", 720],
  ["1080p", "1080p (Full HD)", 1080],
  ["4k", "4K (Ultra HD)", 2160],
] as const satisfies readonly (readonly [Resolution, string, number])[];

/**
 * The resolution choices for a source picture (undefined while not known): its own size first,
 * the default, and the named sizes, those above the source marked as upscaling, so none is made
 * larger than it was without the user asking for it.
 */
export function resolutionChoices(picture: { width: number; height: number } | null | undefined): [Resolution, string][] {
  const shorter = picture ? Math.min(picture.width, picture.height) : 0;
  const source = picture ? `Same as source (${picture.width}×${picture.height})` : "Same as source";
  return [
    ["source", source],
    ...SIZES.map(([resolution, label, height]): [Resolution, string] => [resolution, shorter && height > shorter ? `${label}, upscaled` : label]),
  ];
}
