import { withServiceToken } from "../platform/serviceAccess";
import { BACKEND_URL, serviceClient } from "../platform/serviceClient";

/** Where the service is until the host says otherwise. */
export const DEFAULT_BACKEND_URL = BACKEND_URL;

/** The address the media element plays a source file from. */
export function mediaUrl(backendUrl: string, path: string): string {
  return withServiceToken(serviceClient(backendUrl).mediaFileAddress(path));
}
