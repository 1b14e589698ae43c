import { serviceFetch } from "../core/serviceAccess";

export const HEALTH_PERIOD_MS = 30_000;

export interface HealthDeps {
  fetch: typeof fetch;
  setInterval: (callback: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
}

const browserDeps: HealthDeps = {
  fetch: (...args) => fetch(...args),
  setInterval: (callback, ms) => window.setInterval(callback, ms),
  clearInterval: (handle) => window.clearInterval(handle as number),
};

/**
 * Asks the service for its health at once and then every 30 s; `report` gets whether it is
 * offline. Returns the disposer; answers that arrive after it are dropped.
 */
export function startHealthCheck(
  backendUrl: string,
  report: (offline: boolean) => void,
  deps: HealthDeps = browserDeps,
): () => void {
  let stopped = false;
  const ask = () => {
    serviceFetch(`${backendUrl}/health`, {}, deps.fetch).then(
      (response) => stopped || report(!response.ok),
      () => stopped || report(true),
    );
  };
  ask();
  const handle = deps.setInterval(ask, HEALTH_PERIOD_MS);
  return () => {
    stopped = true;
    deps.clearInterval(handle);
  };
}
