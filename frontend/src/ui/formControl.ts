/** Text fields, multi-line fields and drop-downs keep every key to themselves. */
export function isFormControl(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName);
}
