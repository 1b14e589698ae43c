import { serviceFetch } from "../platform/serviceAccess";
import type { JobReport, TranscriptionService } from "../core/transcriptionRun";
import { postJson, serviceFailureReason } from "../platform/serviceErrors";

/** The processing service's transcription jobs, at its address. */
export function serviceTranscriptionJobs(backendUrl: () => string, fetchImpl: typeof fetch = fetch): TranscriptionService {
  const answer = async (response: Response) => {
    if (!response.ok) throw new Error(await serviceFailureReason(response));
    return response.json();
  };
  return {
    async start(path, model) {
      const body = (await answer(await postJson(`${backendUrl()}/transcribe/jobs`, { file_path: path, model }, fetchImpl))) as { id: number };
      return body.id;
    },
    async report(id, after) {
      return (await answer(await serviceFetch(`${backendUrl()}/transcribe/jobs/${id}?after=${after}`, {}, fetchImpl))) as JobReport;
    },
    async cancel(id) {
      await answer(await postJson(`${backendUrl()}/transcribe/jobs/${id}/cancel`, {}, fetchImpl));
    },
  };
}
