import { vi } from "vitest";

/**
 * Retries `check` until it passes, as vi.waitFor does, and fails with its last error. vi.waitFor's
 * own limit of one second is an easy miss on a loaded machine; this one only turns a hang into a
 * failure, and no test may depend on it being short.
 */
export function waitUntil<T>(check: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(check, { timeout: 60_000, interval: 10 });
}
