/** A message for the user: one readable sentence, and any technical detail kept behind a toggle. */
export interface Notice {
  title: string;
  text: string;
  details?: string;
}

/** A question with two answers: the confirming one (right, primary) and "Cancel". */
export interface Question extends Notice {
  confirm: string;
}

export interface ShownMessage {
  notice: Notice;
  /** Left to right; the backdrop answers as the first does. */
  buttons: { label: string; value: boolean; primary?: boolean }[];
}

interface Waiting extends ShownMessage {
  resolve(value: boolean): void;
}

/**
 * The application's own message and confirmation dialogs, one at a time in the order asked.
 * Views ask through `tell` and `ask` and wait for the answer; the dialog component shows
 * `current()` and calls `answer`.
 */
export class MessageCenter {
  private queue: Waiting[] = [];
  private listeners = new Set<() => void>();

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly current = (): ShownMessage | null => this.queue[0] ?? null;

  /** Shows a message; resolves once it is closed. */
  tell(notice: Notice): Promise<void> {
    return this.enqueue(notice, [{ label: "OK", value: true, primary: true }]).then(() => undefined);
  }

  /** Asks a question; resolves true only when the confirming answer was chosen. */
  ask(question: Question): Promise<boolean> {
    const { confirm, ...notice } = question;
    return this.enqueue(notice, [
      { label: "Cancel", value: false },
      { label: confirm, value: true, primary: true },
    ]);
  }

  /** Closes the shown message with an answer and moves on to the next. */
  answer(value: boolean): void {
    const shown = this.queue.shift();
    if (!shown) return;
    shown.resolve(value);
    this.notify();
  }

  private enqueue(notice: Notice, buttons: ShownMessage["buttons"]): Promise<boolean> {
    return new Promise((resolve) => {
      this.queue.push({ notice, buttons, resolve });
      if (this.queue.length === 1) this.notify();
    });
  }

  private notify(): void {
    this.listeners.forEach((listener) => listener());
  }
}

/** The window's one message center. */
export const messages = new MessageCenter();

/** The technical text of a failure, for the details behind the toggle. */
export function technicalDetail(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return typeof failure === "string" ? failure : JSON.stringify(failure) ?? String(failure);
}

/** A failure as a message: the sentence saying what failed and what to do, and the failure's own text as details. */
export function failureNotice(title: string, sentence: string, failure: unknown): Notice {
  const details = technicalDetail(failure);
  return details ? { title, text: sentence, details } : { title, text: sentence };
}
