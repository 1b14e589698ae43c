import { afterEach, describe, expect, it, vi } from "vitest";
import { HostError, MAX_MESSAGE_NESTING, nestsDeeperThan, webkitTransport } from "./hostTransport";

const nested = (depth: number): unknown => {
  let value: unknown = 1;
  for (let i = 0; i < depth; i++) value = [value];
  return value;
};

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
});

describe("messages to the host", () => {
  it.each([
    [1, 0, false],
    [{ a: [1, { b: [] }] }, 4, false],
    [{ a: [1, { b: [] }] }, 3, true],
    [nested(64), 64, false],
    [nested(65), 64, true],
    [nested(50000), 64, true],
  ])("tell a value nested too deep, without recursion (%#)", (value, limit, deeper) => {
    expect(nestsDeeperThan(value, limit)).toBe(deeper);
  });

  it("refuses a message nested too deep with a sentence instead of posting one WebKit would drop unanswered", async () => {
    const postMessage = vi.fn(async () => "sent");
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { command: { postMessage } } };
    await expect(webkitTransport.invoke("generate_srt", { words: nested(50000) })).rejects.toEqual(
      new HostError(`The message is nested deeper than ${MAX_MESSAGE_NESTING} levels`),
    );
    expect(postMessage).not.toHaveBeenCalled();
    await expect(webkitTransport.invoke("generate_srt", { words: nested(MAX_MESSAGE_NESTING - 1) })).resolves.toBe("sent");
  });
});
