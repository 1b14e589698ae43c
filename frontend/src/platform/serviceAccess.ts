/**
 * The processing service answers only requests that carry the access token made for its run:
 * fetches send it in a header, and a media element, which can only be given an
 * address, sends it in the query. The host gives the token once at start; every service request
 * goes through the two helpers below.
 */

export const SERVICE_TOKEN_HEADER = "X-Quillcut-Token";
const SERVICE_TOKEN_PARAMETER = "token";

let token = "";

/** Sets the token the host gave for this run. */
export function setServiceToken(value: string | null): void {
  token = value ?? "";
}

/** A request to the service, with the token added to the caller's headers. */
export function serviceFetch(url: string, init: RequestInit = {}, fetchImpl: typeof fetch = fetch): Promise<Response> {
  const headers = new Headers(init.headers);
  headers.set(SERVICE_TOKEN_HEADER, token);
  return fetchImpl(url, { ...init, headers });
}

/** A service address for a media element, with the token in its query when the host gave one. */
export function withServiceToken(url: string): string {
  if (!token) return url;
  return `${url}${url.includes("?") ? "&" : "?"}${SERVICE_TOKEN_PARAMETER}=${encodeURIComponent(token)}`;
}
