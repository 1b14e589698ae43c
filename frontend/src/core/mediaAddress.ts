import { withServiceToken } from "../platform/serviceAccess";
import { serviceClient } from "../platform/serviceClient";

/** The processing service's base address, plain HTTP on the IPv4 loopback. */
export const DEFAULT_BACKEND_URL = "http://127.0.0.1:8000";

/** The address the media element plays a source file from. */
export function mediaUrl(backendUrl: string, path: string): string {
  return withServiceToken(serviceClient(backendUrl).mediaFileAddress(path));
}
