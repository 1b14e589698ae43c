import { afterEach, describe, expect, it, vi } from "vitest";
import { SERVICE_TOKEN_HEADER, serviceFetch, setServiceToken, withServiceToken } from "./serviceAccess";

afterEach(() => setServiceToken(null));

describe("service access token", () => {
  it("is sent as a header beside the caller's own headers and options", async () => {
    setServiceToken("t0k/en+");
    const fetchImpl = vi.fn(async () => new Response("{}"));
    await serviceFetch("http://svc/export", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" }, fetchImpl);
    const [url, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    const headers = new Headers(init.headers);
    expect([url, init.method, init.body]).toEqual(["http://svc/export", "POST", "{}"]);
    expect([headers.get(SERVICE_TOKEN_HEADER), headers.get("Content-Type")]).toEqual(["t0k/en+", "application/json"]);
  });

  it.each([
    ["http://svc/file?path=%2Fa%20b.mp4", "http://svc/file?path=%2Fa%20b.mp4&token=t0k%2Fen%2B"],
    ["http://svc/health", "http://svc/health?token=t0k%2Fen%2B"],
  ])("goes into the query of a media address %s", (url, expected) => {
    setServiceToken("t0k/en+");
    expect(withServiceToken(url)).toBe(expected);
  });
});
