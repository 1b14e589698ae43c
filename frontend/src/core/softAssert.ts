/** Warns on the console when the condition fails and lets execution go on. */
export function softAssert(condition: boolean, message: string): void {
  if (!condition) console.warn("[Assertion] (prod silenced):", message);
}
