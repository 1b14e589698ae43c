import { describe, expect, it } from "vitest";
import { isMediaMissing } from "./mediaAvailability";

describe("missing media", () => {
  it.each([
    ["a file the service streams", async () => new Response(null, { status: 200 }), false],
    ["a file the service cannot find", async () => new Response(null, { status: 404 }), true],
    ["a service that is down", async () => Promise.reject(new TypeError("refused")), false],
  ])("%s", async (_name, answer, missing) => {
    const asked: string[] = [];
    const fetchImpl = ((url: string, init: RequestInit) => {
      asked.push(`${init.method} ${url}`);
      return answer();
    }) as unknown as typeof fetch;
    expect(await isMediaMissing("http://127.0.0.1:8123", "/a b.mp4", fetchImpl)).toBe(missing);
    expect(asked).toEqual(["HEAD http://127.0.0.1:8123/file?path=%2Fa%20b.mp4"]);
  });
});
