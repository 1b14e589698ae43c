/** A file-dialog filter: a name and extensions without the dot; "*" matches every file. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface DialogRequest {
  filters: DialogFilter[];
  /** Starting folder (open) or proposed file path (save). */
  defaultPath?: string;
}

/** What the interface needs from the host process: its command catalogue and its shell facilities. */
export interface HostTransport {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  openDialog(request: DialogRequest): Promise<unknown>;
  saveDialog(request: DialogRequest): Promise<unknown>;
  /** Chooses a folder; its filters are ignored. */
  folderDialog(request: DialogRequest): Promise<unknown>;
  readTextFile(path: string): Promise<string>;
  writeTextFile(path: string, contents: string): Promise<void>;
}

/** A failure answered by the host; its text is exactly the host's error text. */
export class HostError extends Error {
  constructor(text: string) {
    super(text);
    this.name = "HostError";
  }

  override toString(): string {
    return this.message;
  }
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface WebKitWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
}

function handler(name: string): MessageHandler {
  const found = (window as unknown as WebKitWindow).webkit?.messageHandlers?.[name];
  if (!found) throw new HostError(`Host message handler ${name} is not available`);
  return found;
}

/** How deep a message to the host may nest; the host refuses deeper ones, and WebKit drops them unanswered. */
export const MAX_MESSAGE_NESTING = 64;

/** Whether `value` nests arrays and objects deeper than `limit`, found without recursion. */
export function nestsDeeperThan(value: unknown, limit: number): boolean {
  const pending: [unknown, number][] = [[value, 0]];
  while (pending.length > 0) {
    const [item, depth] = pending.pop()!;
    if (typeof item !== "object" || item === null) continue;
    if (depth + 1 > limit) return true;
    for (const member of Object.values(item)) pending.push([member, depth + 1]);
  }
  return false;
}

async function post(name: string, message: unknown): Promise<unknown> {
  try {
    if (nestsDeeperThan(message, MAX_MESSAGE_NESTING + 1)) {
      throw new HostError(`The message is nested deeper than ${MAX_MESSAGE_NESTING} levels`);
    }
    return await handler(name).postMessage(message);
  } catch (error) {
    throw error instanceof HostError ? error : new HostError(error instanceof Error ? error.message : String(error));
  }
}

/** The transport of the real window: WebKit script message handlers answered by the host. */
export const webkitTransport: HostTransport = {
  invoke: (command, args) => post("command", { name: command, args }),
  openDialog: (request) => post("shell", { op: "open_dialog", ...request }),
  saveDialog: (request) => post("shell", { op: "save_dialog", ...request }),
  folderDialog: (request) => post("shell", { op: "folder_dialog", ...request }),
  readTextFile: async (path) => String(await post("shell", { op: "read_text_file", path })),
  writeTextFile: async (path, contents) => {
    await post("shell", { op: "write_text_file", path, contents });
  },
};
