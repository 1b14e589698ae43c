import type { SilenceRange } from "../core/documentModel";
import { serviceClient } from "../platform/serviceClient";

/** The message of a failed detection: status, the service's detail when it gave one, and a hint for a missing route. */
async function detectionFailure(response: Response): Promise<string> {
  let message = `HTTP ${response.status} ${response.statusText}`;
  try {
    const detail: unknown = ((await response.json()) as { detail?: unknown } | null)?.detail;
    if (detail !== undefined && detail !== null && detail !== "") {
      message += ` - ${typeof detail === "string" ? detail : JSON.stringify(detail)}`;
    }
  } catch {
    // No JSON body: the status line says it all.
  }
  if (response.status === 404) message += " (endpoint missing: restart backend to load /audio/detect-silence)";
  return message;
}

/** Asks the service for the pauses of the media; throws with the message to show on failure. */
export async function detectSilence(
  backendUrl: string,
  inputPath: string,
  minSilenceMs: number,
  silenceDb: number,
  fetchImpl: typeof fetch = fetch,
): Promise<SilenceRange[]> {
  const response = await serviceClient(backendUrl, fetchImpl).detectSilence({
    input_path: inputPath,
    min_silence_ms: minSilenceMs,
    silence_db: silenceDb,
  });
  if (!response.ok) throw new Error(await detectionFailure(response));
  return (await response.json()).ranges;
}
