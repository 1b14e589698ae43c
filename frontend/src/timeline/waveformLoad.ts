import { serviceClient } from "../platform/serviceClient";
import { decodeWav, type WaveformData } from "./wav";
import { ADVICE } from "../ui/advice";

export interface WaveformSource {
  backendUrl: string;
  videoPath: string;
}

export interface WaveformLoadEvents {
  loaded(data: WaveformData): void;
  /** The sentence the timeline shows instead of the waveform, and the technical detail behind it. */
  failed(text: string, details: string): void;
}

export interface WaveformLoadDeps {
  fetch: typeof fetch;
  now: () => number;
  log: Pick<Console, "log" | "error">;
}

const defaultDeps: WaveformLoadDeps = {
  fetch: (...args) => fetch(...args),
  now: () => performance.now(),
  log: console,
};

function requestId(): string {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
}

class Cancelled extends Error {}

const UNREACHABLE = ADVICE.waveformUnreachable.sentence;
const REFUSED = ADVICE.waveformRefused.sentence;
const UNREADABLE = ADVICE.waveformUnreadable.sentence;

/** A failed load: what the timeline says, and the technical reason kept for the details. */
class WaveformFailure extends Error {
  constructor(
    readonly sentence: string,
    reason: string,
    options?: ErrorOptions,
  ) {
    super(reason, options);
  }
}

/**
 * Fetches and decodes the waveform of one media file. Returns the cancel function; after it
 * is called nothing of this load is ever reported, so a superseded load never wins.
 */
export function startWaveformLoad(
  source: WaveformSource,
  events: WaveformLoadEvents,
  deps: WaveformLoadDeps = defaultDeps,
): () => void {
  const { backendUrl, videoPath } = source;
  const { log } = deps;
  const id = requestId();
  const service = serviceClient(backendUrl, deps.fetch);
  const address = service.waveformAddress(videoPath ?? "");
  const abort = new AbortController();
  let cancelled = false;
  const check = () => {
    if (cancelled) throw new Cancelled();
  };

  const run = async () => {
    log.log(`[WaveformTimeline] req=${id} backendUrl=${backendUrl} videoPath=${videoPath}`);
    log.log(`[WaveformTimeline] req=${id} fetching=${address}`);
    const start = deps.now();
    let response: Response;
    try {
      response = await service.waveform(videoPath ?? "", abort.signal);
    } catch (failure) {
      check();
      if (abort.signal.aborted) throw new Cancelled();
      // The HTTP layer gave no status at all: the service is not there.
      throw new WaveformFailure(UNREACHABLE, `Cannot reach the processing service at ${backendUrl}`, { cause: failure });
    }
    check();
    const elapsedMs = Math.round(deps.now() - start);
    if (!response.ok) {
      const body = await response.text().catch(() => "");
      log.error(`[WaveformTimeline] req=${id} fetch failed — HTTP ${response.status} ${response.statusText}`, {
        url: address,
        decodedPath: videoPath,
        elapsedMs,
        body,
      });
      throw new WaveformFailure(REFUSED, `HTTP ${response.status} ${response.statusText}${body ? `: ${body}` : ""}`);
    }
    const type = response.headers.get("content-type") ?? "unknown";
    const length = response.headers.get("content-length") ?? "unknown";
    log.log(`[WaveformTimeline] req=${id} fetch ok — content-type: ${type}, size: ${length} bytes, elapsed: ${elapsedMs}ms`);
    const bytes = await response.arrayBuffer();
    check();
    log.log(`[WaveformTimeline] req=${id} arrayBuffer size: ${bytes.byteLength} bytes`);
    if (bytes.byteLength === 0) throw new Error("Server returned an empty file");
    const data = decodeWav(bytes);
    log.log(
      `[WaveformTimeline] req=${id} parsed wav ok — duration: ${data.duration.toFixed(2)}s, sampleRate: ${data.sampleRate}Hz, samples: ${data.samples.length}`,
    );
    check();
    events.loaded(data);
  };

  run().catch((failure: unknown) => {
    if (cancelled || failure instanceof Cancelled || abort.signal.aborted) {
      log.log(`[WaveformTimeline] req=${id} aborted/cancelled`);
      return;
    }
    const message = failure instanceof Error ? failure.message : "";
    const sentence = failure instanceof WaveformFailure ? failure.sentence : UNREADABLE;
    log.error("[WaveformTimeline] waveform load failed", {
      requestId: id,
      error: failure,
      videoPath,
      backendUrl,
      encodedPath: encodeURIComponent(videoPath),
    });
    events.failed(sentence, `${message || "audio could not be decoded"}\n${address}`);
  });

  return () => {
    cancelled = true;
    abort.abort();
  };
}
