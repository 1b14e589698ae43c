import { serviceFetch } from "./serviceAccess";
import type { components, paths } from "./serviceSchema";

/** The request and answer models of the service's schema, by name. */
export type ServiceModels = components["schemas"];

type Path = keyof paths;
type Method = "get" | "post";
type Operation<P extends Path, M extends Method> = paths[P][M];

type RequestBody<P extends Path> =
  Operation<P, "post"> extends { requestBody: { content: { "application/json": infer Body } } } ? Body : Record<string, never>;

type Answer<P extends Path, M extends Method> =
  Operation<P, M> extends { responses: { 200: { content: { "application/json": infer Body } } } } ? Body : unknown;

/** A service response whose JSON body has the type the service's schema gives it. */
export interface ServiceResponse<Body> extends Response {
  json(): Promise<Body>;
}

type Parameters = Record<string, string | number>;

/** The schema's path with its `{name}` parts filled in, then the query; values are URI-encoded. */
function address(path: Path, pathParameters: Parameters, query: Parameters): string {
  const filled = path.replace(/\{(\w+)\}/g, (_, name: string) => encodeURIComponent(String(pathParameters[name])));
  const pairs = Object.entries(query).map(([name, value]) => `${name}=${encodeURIComponent(String(value))}`);
  return pairs.length ? `${filled}?${pairs.join("&")}` : filled;
}

/**
 * The processing service at `baseUrl`, one function per endpoint, each path and request body
 * checked against the service's schema. Every request carries the access token; the response
 * comes back as it is, so each caller reads a failure the way it needs.
 */
export function serviceClient(baseUrl: string, fetchImpl: typeof fetch = fetch) {
  const request = <P extends Path, M extends Method>(path: P, init: RequestInit, parameters: Parameters = {}, query: Parameters = {}) =>
    serviceFetch(`${baseUrl}${address(path, parameters, query)}`, init, fetchImpl) as Promise<ServiceResponse<Answer<P, M>>>;
  const get = <P extends Path>(path: P, query: Parameters = {}, init: RequestInit = {}, parameters: Parameters = {}) =>
    request<P, "get">(path, init, parameters, query);
  const post = <P extends Path>(path: P, body: RequestBody<P>, signal?: AbortSignal, parameters: Parameters = {}) =>
    request<P, "post">(path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body), signal }, parameters);

  const at = (path: Path, query: Parameters) => `${baseUrl}${address(path, {}, query)}`;

  return {
    /** Where a media element plays the file from; it cannot send the token in a header. */
    mediaFileAddress: (path: string) => at("/file", { path }),
    waveformAddress: (path: string) => at("/audio/waveform", { path }),
    health: () => get("/health"),
    /** Only the status matters: 404 when the file is gone. */
    mediaFileStatus: (path: string) => get("/file", { path }, { method: "HEAD" }),
    /** A 16-bit mono WAV of the media's peaks. */
    waveform: (path: string, signal?: AbortSignal) => get("/audio/waveform", { path }, { signal }),
    detectSilence: (body: RequestBody<"/audio/detect-silence">) => post("/audio/detect-silence", body),
    fillerRemoval: (body: RequestBody<"/ai/filler-removal">) => post("/ai/filler-removal", body),
    createClip: (body: RequestBody<"/ai/create-clip">) => post("/ai/create-clip", body),
    chapterTitles: (body: RequestBody<"/ai/chapter-titles">) => post("/ai/chapter-titles", body),
    ollamaModels: () => get("/ai/ollama-models"),
    /** The local language models there are, and whether each is on this machine. */
    localModels: () => get("/ai/local-models"),
    startLocalModelJob: (body: RequestBody<"/ai/local-models/jobs">) => post("/ai/local-models/jobs", body),
    localModelJob: (id: number) => get("/ai/local-models/jobs/{job_id}", {}, {}, { job_id: id }),
    cancelLocalModelJob: (id: number) => post("/ai/local-models/jobs/{job_id}/cancel", {}, undefined, { job_id: id }),
    transcribeSegment: (body: RequestBody<"/transcribe/segment">) => post("/transcribe/segment", body),
    /** Corrected words with their edges aligned to the sound again. */
    alignWords: (body: RequestBody<"/transcribe/align">) => post("/transcribe/align", body),
    startTranscriptionJob: (body: RequestBody<"/transcribe/jobs">) => post("/transcribe/jobs", body),
    /** The job's state, with the words found after the first `after`. */
    transcriptionJob: (id: number, after: number) => get("/transcribe/jobs/{job_id}", { after }, {}, { job_id: id }),
    cancelTranscriptionJob: (id: number) => post("/transcribe/jobs/{job_id}/cancel", {}, undefined, { job_id: id }),
    transcriptionJobs: () => get("/transcribe/jobs"),
    /** The recognition models there are, whether or not they are on this machine. */
    modelCatalogue: () => get("/transcribe/models"),
    /** How much of the file stopped runs with the model finished and kept. */
    transcriptionCheckpoint: (path: string, model: string) => get("/transcribe/checkpoint", { file_path: path, model }),
    discardTranscriptionCheckpoint: (body: RequestBody<"/transcribe/checkpoint/discard">) => post("/transcribe/checkpoint/discard", body),
    exportMedia: (body: RequestBody<"/export">) => post("/export", body),
    /** How the export would be made (stream copy or re-encode), without making it. */
    exportMethod: (body: RequestBody<"/export/method">, signal?: AbortSignal) => post("/export/method", body, signal),
    exportProgress: () => get("/export/progress"),
    exportTimeline: (body: RequestBody<"/export/timeline">) => post("/export/timeline", body),
  };
}

export type ServiceClient = ReturnType<typeof serviceClient>;
