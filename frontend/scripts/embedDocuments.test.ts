import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { contentType, inlineScriptHashes, renderSource } from "./embed-documents.mjs";

describe("embedding the interface documents", () => {
  it("hashes inline scripts only, as the content policy expects", () => {
    const body = "window.x = 1;";
    const digest = createHash("sha256").update(body).digest("base64");
    const html = `<script type="module" src="/assets/a.js"></script><script>${body}</script><SCRIPT src='b.js'></SCRIPT>`;
    expect(inlineScriptHashes(html)).toEqual([`'sha256-${digest}'`]);
    expect(inlineScriptHashes("<p>no scripts</p>")).toEqual([]);
  });

  it.each([
    ["/index.html", "text/html; charset=utf-8"],
    ["/assets/index-abc.JS", "text/javascript; charset=utf-8"],
    ["/assets/x.css", "text/css; charset=utf-8"],
    ["/blob.bin", "application/octet-stream"],
  ])("serves %s as %s", (path, expected) => {
    expect(contentType(path)).toBe(expected);
  });

  it("writes one compressed array and one table entry per document", () => {
    const source = renderSource(
      [
        { path: "/index.html", bytes: Buffer.from("<html></html>") },
        { path: "/assets/a.js", bytes: Buffer.from("1") },
      ],
      ["'sha256-x'"],
    );
    expect(source).toContain('{"/index.html", "text/html; charset=utf-8", kDocument0, sizeof kDocument0}');
    expect(source).toContain('{"/assets/a.js", "text/javascript; charset=utf-8", kDocument1, sizeof kDocument1}');
    expect(source).toContain(`return {kDocuments, "'sha256-x'"};`);
  });
});
