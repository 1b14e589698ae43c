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

async function post(name: string, message: unknown): Promise<unknown> {
  try {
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
  readTextFile: async (path) => String(await post("shell", { op: "read_text_file", path })),
  writeTextFile: async (path, contents) => {
    await post("shell", { op: "write_text_file", path, contents });
  },
};
