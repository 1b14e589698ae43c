// Compiles the interface build (dist/) into a C++ source for the host: every file
// Brotli-compressed, with its request path and content type, plus the content-policy
// hashes of the inline scripts of the start document.
// Usage: node scripts/embed-documents.mjs DIST_DIR OUTPUT_CPP
import { createHash } from "node:crypto";
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { extname, join, relative, sep } from "node:path";
import { pathToFileURL } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".json": "application/json",
  ".woff2": "font/woff2",
};

export function contentType(path) {
  return CONTENT_TYPES[extname(path).toLowerCase()] ?? "application/octet-stream";
}

/** Content-policy source expressions ('sha256-…') for each inline script of an HTML document. */
export function inlineScriptHashes(html) {
  const hashes = [];
  for (const match of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    if (/\bsrc\s*=/i.test(match[1])) continue;
    hashes.push(`'sha256-${createHash("sha256").update(match[2], "utf8").digest("base64")}'`);
  }
  return hashes;
}

function listFiles(dir) {
  return readdirSync(dir)
    .sort()
    .flatMap((name) => {
      const full = join(dir, name);
      return statSync(full).isDirectory() ? listFiles(full) : [full];
    });
}

function cString(text) {
  return JSON.stringify(text);
}

function byteArray(bytes) {
  const lines = [];
  for (let i = 0; i < bytes.length; i += 24) lines.push(Array.from(bytes.subarray(i, i + 24)).join(","));
  return lines.join(",\n");
}

/** The C++ source for documents given as { path, bytes } and the start document's script hashes. */
export function renderSource(documents, hashes) {
  const arrays = documents.map((doc, i) => {
    const compressed = brotliCompressSync(doc.bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: doc.bytes.length },
    });
    return `const unsigned char kDocument${i}[] = {\n${byteArray(compressed)}};`;
  });
  const entries = documents.map(
    (doc, i) => `    {${cString(doc.path)}, ${cString(contentType(doc.path))}, kDocument${i}, sizeof kDocument${i}},`,
  );
  return `// Generated from the interface build by frontend/scripts/embed-documents.mjs; do not edit.
#include "storage/documents.h"

namespace quillcut {
namespace {
${arrays.join("\n")}

const EmbeddedDocument kDocuments[] = {
${entries.join("\n")}
};
}  // namespace

DocumentSet embedded_documents() {
  return {kDocuments, ${cString(hashes.join(" "))}};
}
}  // namespace quillcut
`;
}

function main([distDir, outputPath]) {
  const index = join(distDir, "index.html");
  if (!existsSync(index)) throw new Error(`${index} is missing: build the interface first`);
  const documents = listFiles(distDir).map((file) => ({
    path: "/" + relative(distDir, file).split(sep).join("/"),
    bytes: readFileSync(file),
  }));
  const source = renderSource(documents, inlineScriptHashes(readFileSync(index, "utf8")));
  // Rewriting an unchanged source would make the host rebuild for nothing.
  if (!existsSync(outputPath) || readFileSync(outputPath, "utf8") !== source) writeFileSync(outputPath, source);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) main(process.argv.slice(2));
