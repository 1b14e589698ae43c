import type { TranscriptionService } from "../core/transcriptionRun";
import { serviceClient, type ServiceResponse } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

async function answer<Body>(response: ServiceResponse<Body>): Promise<Body> {
  if (!response.ok) throw new Error(await serviceFailureReason(response));
  return response.json();
}

/** The processing service's transcription jobs, at its address. */
export function serviceTranscriptionJobs(backendUrl: () => string, fetchImpl: typeof fetch = fetch): TranscriptionService {
  const service = () => serviceClient(backendUrl(), fetchImpl);
  return {
    async start(path, model) {
      return (await answer(await service().startTranscriptionJob({ file_path: path, model }))).id;
    },
    async report(id, after) {
      return answer(await service().transcriptionJob(id, after));
    },
    async cancel(id) {
      await answer(await service().cancelTranscriptionJob(id));
    },
    async jobs() {
      return (await answer(await service().transcriptionJobs())).jobs;
    },
    async checkpoint(path, model) {
      return (await answer(await service().transcriptionCheckpoint(path, model))).progress;
    },
    async discard(path, model) {
      await answer(await service().discardTranscriptionCheckpoint({ file_path: path, model }));
    },
  };
}
