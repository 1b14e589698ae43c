/** A value or the text of what went wrong, for failures that cross to the views. */
export type Result<T> = { ok: true; value: T } | { ok: false; error: string };

export const ok = <T>(value: T): Result<T> => ({ ok: true, value });
export const failure = <T>(error: string): Result<T> => ({ ok: false, error });

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
