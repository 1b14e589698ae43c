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
