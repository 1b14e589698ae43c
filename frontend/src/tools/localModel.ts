import type { ServiceClient, ServiceModels } from "../platform/serviceClient";
import { serviceClient } from "../platform/serviceClient";
import { serviceFailureReason } from "../platform/serviceErrors";
import type { AiSettingsStore } from "./aiSettingsStore";

type JobReport = ServiceModels["ModelJobReport"];

/** How often a job getting the local model ready is asked how far it is. */
export const MODEL_JOB_POLL_MS = 500;

/** The busy message while the local model is made ready, with how far its step is. */
export function preparingMessage(report: Pick<JobReport, "stage" | "progress" | "model">): string {
  const percent = Math.floor(report.progress);
  if (report.stage === "downloading") return `Downloading the local AI model (${report.model})... ${percent}%`;
  if (report.stage === "converting") return `Converting the local AI model for this machine... ${percent}%`;
  return "Getting the local AI model ready...";
}

const failed = async (response: Response) => new Error(await serviceFailureReason(response, "error"));

/**
 * Makes sure the local model (`model`, or the service's default when empty) is on this machine before
 * a request uses it: a model that is not is fetched and converted by the service's job, whose progress
 * becomes the busy message and which the user may cancel. Answers whether the model is ready; false
 * when the job was cancelled. Throws with the reason when it cannot be made ready.
 */
export async function readyLocalModel(
  service: ServiceClient,
  ai: AiSettingsStore,
  model: string,
  wait: (ms: number) => Promise<void>,
): Promise<boolean> {
  const listing = await service.localModels();
  if (!listing.ok) throw await failed(listing);
  const { models, default: fallback } = await listing.json();
  const name = model || fallback;
  if (models.some((known) => known.name === name && known.present)) return true;
  const started = await service.startLocalModelJob({ model: name });
  if (!started.ok) throw await failed(started);
  const { id } = await started.json();
  ai.setLocalModelJob(id);
  try {
    for (;;) {
      const answer = await service.localModelJob(id);
      if (!answer.ok) throw await failed(answer);
      const report = await answer.json();
      if (report.stage === "done") return true;
      if (report.stage === "cancelled") return false;
      if (report.stage === "failed") throw new Error(`The local AI model could not be made ready: ${report.error}`);
      ai.setProcessing(true, preparingMessage(report));
      await wait(MODEL_JOB_POLL_MS);
    }
  } finally {
    ai.setLocalModelJob(null);
  }
}

/** Stops the job getting the local model ready, if one runs; the waiting request then ends without a result. */
export async function cancelLocalModel(ai: AiSettingsStore, backendUrl: string, fetchImpl: typeof fetch = fetch): Promise<void> {
  const job = ai.getState().localModelJob;
  if (job !== null) await serviceClient(backendUrl, fetchImpl).cancelLocalModelJob(job);
}
