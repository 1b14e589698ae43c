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
    benchmark: {
      include: ["bench/**/*.bench.ts"],
      reporters: ["default", "./bench/frameBudgetReporter.ts"],
    },
  },
});
