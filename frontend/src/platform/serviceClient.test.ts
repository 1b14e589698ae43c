import { afterEach, describe, expect, it } from "vitest";
import { setServiceToken } from "./serviceAccess";
import { serviceClient, type ServiceClient } from "./serviceClient";

interface Sent {
  url: string;
  method: string;
  body: unknown;
  token: string | null;
  signal: AbortSignal | null;
}

function recordingClient(): { client: ServiceClient; sent: Sent[] } {
  const sent: Sent[] = [];
  const fetchImpl = (async (url: string, init: RequestInit = {}) => {
    const headers = new Headers(init.headers);
    sent.push({
      url,
      method: init.method ?? "GET",
      body: typeof init.body === "string" ? JSON.parse(init.body) : null,
      token: headers.get("X-Quillcut-Token"),
      signal: init.signal ?? null,
    });
    return new Response("{}");
  }) as typeof fetch;
  return { client: serviceClient("http://127.0.0.1:8123", fetchImpl), sent };
}

afterEach(() => setServiceToken(null));

describe("the service client", () => {
  const stop = new AbortController().signal;
  it.each<[string, (client: ServiceClient) => Promise<unknown>, Partial<Sent>]>([
    ["a file path goes in the query, encoded", (c) => c.mediaFileStatus("/media/a b&c/ü.mp4"), {
      url: "http://127.0.0.1:8123/file?path=%2Fmedia%2Fa%20b%26c%2F%C3%BC.mp4",
      method: "HEAD",
    }],
    ["a job's id goes in the path and the words seen in the query", (c) => c.transcriptionJob(7, 120), {
      url: "http://127.0.0.1:8123/transcribe/jobs/7?after=120",
      method: "GET",
    }],
    ["cancelling posts an empty body to the job's path", (c) => c.cancelTranscriptionJob(7), {
      url: "http://127.0.0.1:8123/transcribe/jobs/7/cancel",
      method: "POST",
      body: {},
    }],
    ["a request body is sent as JSON, with the caller's abort signal", (c) => c.exportMethod({ input_path: "/a.mp4", output_path: "/b.mp4", keep_segments: [{ start: 0, end: 1 }] }, stop), {
      url: "http://127.0.0.1:8123/export/method",
      method: "POST",
      body: { input_path: "/a.mp4", output_path: "/b.mp4", keep_segments: [{ start: 0, end: 1 }] },
      signal: stop,
    }],
  ])("%s", async (_name, call, expected) => {
    const { client, sent } = recordingClient();
    await call(client);
    expect(sent).toEqual([expect.objectContaining(expected)]);
  });

  it("sends the run's token with every request", async () => {
    setServiceToken("secret");
    const { client, sent } = recordingClient();
    await client.health();
    await client.detectSilence({ input_path: "/a.wav", min_silence_ms: 500, silence_db: -40 });
    expect(sent.map((request) => request.token)).toEqual(["secret", "secret"]);
  });
});
