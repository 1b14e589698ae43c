import { serviceClient } from "../platform/serviceClient";

/**
 * Whether the service reports the media file gone (moved, renamed, deleted). A service that
 * cannot be reached says nothing here: the offline banner speaks for it.
 */
export async function isMediaMissing(backendUrl: string, path: string, fetchImpl: typeof fetch = fetch): Promise<boolean> {
  try {
    const response = await serviceClient(backendUrl, fetchImpl).mediaFileStatus(path);
    return response.status === 404;
  } catch {
    return false;
  }
}
