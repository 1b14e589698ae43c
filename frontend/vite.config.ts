import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  // The host serves these documents from its own scheme; relative URLs keep them scheme-agnostic.
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Everything is compiled into the host, so nothing is worth inlining as data: addresses.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx", "scripts/**/*.test.ts"],
    // Vitest's own limit of five seconds a test is within reach of a loaded machine; these only
    // turn a hang into a failure.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    benchmark: {
      include: ["bench/**/*.bench.ts"],
      reporters: ["default", "./bench/frameBudgetReporter.ts"],
    },
  },
});
