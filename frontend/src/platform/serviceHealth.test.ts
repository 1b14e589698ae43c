import { describe, expect, it } from "vitest";
import { FIRST_RETRY_MS, HEALTH_PERIOD_MS, START_GRACE_MS, startHealthCheck, type HealthDeps } from "./serviceHealth";

/** A clock and a timer queue the test moves by hand, and the service's answers in order. */
function harness(answers: (() => Promise<Response>)[]) {
  const asked: number[] = [];
  const waits: number[] = [];
  let clock = 0;
  let pending: (() => void) | null = null;
  let cleared = false;
  const deps: HealthDeps = {
    fetch: (() => {
      asked.push(clock);
      return answers.shift()!();
    }) as typeof fetch,
    setTimeout: (callback, ms) => {
      waits.push(ms);
      pending = () => {
        clock += ms;
        callback();
      };
      return 1;
    },
    clearTimeout: () => (cleared = true),
    now: () => clock,
  };
  return { deps, asked, waits, fire: () => pending?.(), cleared: () => cleared };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const ok = async () => new Response("{}", { status: 200 });
const refused = async () => Promise.reject(new TypeError("refused"));

describe("service health", () => {
  it("retries quickly and quietly while the service starts, then checks every period", async () => {
    const states: boolean[] = [];
    const h = harness([refused, refused, refused, ok, async () => new Response("", { status: 503 })]);
    startHealthCheck("http://127.0.0.1:8123", (offline) => states.push(offline), h.deps);
    for (let i = 0; i < 4; i++) {
      await flush();
      h.fire();
    }
    await flush();
    expect(h.waits.slice(0, 4)).toEqual([FIRST_RETRY_MS, 2 * FIRST_RETRY_MS, 4 * FIRST_RETRY_MS, HEALTH_PERIOD_MS]);
    // No banner for the three early failures; online once it answers; a later failure is reported.
    expect(states).toEqual([false, true]);
  });

  it("shows the banner once the service has not answered for the first 20 s", async () => {
    const states: boolean[] = [];
    const h = harness(Array(12).fill(refused));
    startHealthCheck("http://x", (offline) => states.push(offline), h.deps);
    while (h.asked.length < 12) {
      await flush();
      h.fire();
    }
    await flush();
    const firstReport = h.asked.findIndex((t) => t >= START_GRACE_MS);
    expect(h.asked[firstReport]).toBe(START_GRACE_MS);
    expect(states.length).toBe(h.asked.length - firstReport);
    expect(states.every((offline) => offline)).toBe(true);
    expect(Math.max(...h.waits)).toBe(HEALTH_PERIOD_MS);
  });

  it("drops answers that arrive after it was stopped", async () => {
    const states: boolean[] = [];
    let answer: (r: Response) => void = () => {};
    const h = harness([() => new Promise((resolve) => (answer = resolve))]);
    const stop = startHealthCheck("http://x", (offline) => states.push(offline), h.deps);
    stop();
    answer(new Response("", { status: 500 }));
    await flush();
    expect(states).toEqual([]);
    expect(h.waits).toEqual([]);
  });
});
