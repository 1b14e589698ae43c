import { withServiceToken } from "../platform/serviceAccess";
import { serviceClient } from "../platform/serviceClient";

/** The address the media element plays a source file from. */
export function mediaUrl(backendUrl: string, path: string): string {
  return withServiceToken(serviceClient(backendUrl).mediaFileAddress(path));
}
