import { describe, expect, it } from "vitest";
import { serviceFailureReason } from "./serviceErrors";

describe("service failure reasons", () => {
  it.each([
    ["a detail", '{"detail":"No such file"}', "detail", "No such file"],
    ["a validation detail list", '{"detail":[{"msg":"field required"}]}', "detail", '[{"msg":"field required"}]'],
    ["an AI error", '{"error":"model not found"}', "error", "model not found"],
    ["JSON without the member", '{"other":1}', "detail", "Bad Gateway"],
    ["a text body", "upstream down", "detail", "Bad Gateway"],
  ])("%s", async (_name, body, member, reason) => {
    const response = new Response(body, { status: 502, statusText: "Bad Gateway" });
    expect(await serviceFailureReason(response, member as "detail" | "error")).toBe(reason);
  });
});
