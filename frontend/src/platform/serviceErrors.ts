import { serviceFetch } from "./serviceAccess";

/**
 * The reason of a failed service request: the JSON body's `detail` (general endpoints) or
 * `error` (AI endpoints) when it has one, else the HTTP status text.
 */
export async function serviceFailureReason(response: Response, member: "detail" | "error" = "detail"): Promise<string> {
  try {
    const body: unknown = await response.json();
    if (body && typeof body === "object" && member in body) {
      const reason = (body as Record<string, unknown>)[member];
      if (reason !== undefined && reason !== null) return typeof reason === "string" ? reason : JSON.stringify(reason);
    }
  } catch {
    // Not JSON: the status text says it.
  }
  return response.statusText;
}

/** POSTs a JSON body to the processing service. */
export function postJson(url: string, body: unknown, fetchImpl: typeof fetch = fetch, signal?: AbortSignal): Promise<Response> {
  return serviceFetch(url, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body), signal }, fetchImpl);
}
