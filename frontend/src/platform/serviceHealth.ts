import { serviceClient } from "./serviceClient";

export const HEALTH_PERIOD_MS = 30_000;
/** While the service may still be starting, a failed check is retried quietly for this long. */
export const START_GRACE_MS = 20_000;
/** The first quick retry; each following one waits twice as long, up to the period. */
export const FIRST_RETRY_MS = 250;

export interface HealthDeps {
  fetch: typeof fetch;
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  now: () => number;
}

const browserDeps: HealthDeps = {
  fetch: (...args) => fetch(...args),
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
  now: () => performance.now(),
};

/**
 * Asks the service for its health at once, then every 30 s while it answers; `report` gets
 * whether it is offline. A failed check is retried soon, the wait doubling from 0.25 s, and
 * for the first 20 s it is not reported: a service that is still starting shows no banner.
 * Returns the disposer; answers that arrive after it are dropped.
 */
export function startHealthCheck(
  backendUrl: string,
  report: (offline: boolean) => void,
  deps: HealthDeps = browserDeps,
): () => void {
  const service = serviceClient(backendUrl, deps.fetch);
  const began = deps.now();
  let stopped = false;
  let handle: unknown = null;
  let retry = FIRST_RETRY_MS;

  const next = (ms: number) => {
    handle = deps.setTimeout(ask, ms);
  };
  const answered = (offline: boolean) => {
    if (stopped) return;
    if (!offline) {
      retry = FIRST_RETRY_MS;
      report(false);
      next(HEALTH_PERIOD_MS);
      return;
    }
    const elapsed = deps.now() - began;
    if (elapsed >= START_GRACE_MS) report(true);
    // The last quiet retry falls at the end of the grace, so a service that never came shows at once.
    next(elapsed < START_GRACE_MS ? Math.min(retry, START_GRACE_MS - elapsed) : retry);
    retry = Math.min(retry * 2, HEALTH_PERIOD_MS);
  };
  function ask() {
    service.health().then(
      (response) => answered(!response.ok),
      () => answered(true),
    );
  }

  ask();
  return () => {
    stopped = true;
    if (handle !== null) deps.clearTimeout(handle);
  };
}
