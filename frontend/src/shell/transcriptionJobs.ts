import type { JobReport, TranscriptionService } from "../core/transcriptionRun";
import { serviceClient } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";

/** The processing service's transcription jobs, at its address. */
export function serviceTranscriptionJobs(backendUrl: () => string, fetchImpl: typeof fetch = fetch): TranscriptionService {
  const answer = async (response: Response) => {
    if (!response.ok) throw new Error(await serviceFailureReason(response));
    return response.json();
  };
  const service = () => serviceClient(backendUrl(), fetchImpl);
  return {
    async start(path, model) {
      const body = (await answer(await service().startTranscriptionJob({ file_path: path, model }))) as { id: number };
      return body.id;
    },
    async report(id, after) {
      return (await answer(await service().transcriptionJob(id, after))) as JobReport;
    },
    async cancel(id) {
      await answer(await service().cancelTranscriptionJob(id));
    },
  };
}
