/** The persistent setting holding each kind of file dialog's last folder. */
export const DIALOG_FOLDERS_KEY = "quillcut:dialogFolders";

export type DialogOp = "open" | "save";

/** The folder a chosen file lies in; null for a bare name. */
export function folderOf(path: string): string | null {
  const slash = path.lastIndexOf("/");
  if (slash < 0) return null;
  return slash === 0 ? "/" : path.slice(0, slash);
}

/**
 * Where a dialog starts once its kind has a remembered folder: an open dialog in that folder,
 * a save dialog there with the name it proposes. Without one, the caller's own proposal stands.
 */
export function startingPath(op: DialogOp, remembered: string | null, proposed: string | undefined): string | undefined {
  if (!remembered) return proposed;
  const name = op === "save" && proposed ? proposed.slice(proposed.lastIndexOf("/") + 1) : "";
  if (!name) return remembered;
  return `${remembered === "/" ? "" : remembered}/${name}`;
}

/** The last folder of each kind of dialog ("open:Quillcut Project", "export"…), kept across runs. */
export class DialogFolders {
  constructor(private readonly storage: Pick<Storage, "getItem" | "setItem"> | null) {}

  get(kind: string): string | null {
    const folder = this.all()[kind];
    return typeof folder === "string" && folder.startsWith("/") ? folder : null;
  }

  remember(kind: string, chosen: string): void {
    const folder = folderOf(chosen);
    if (!folder || !this.storage) return;
    try {
      this.storage.setItem(DIALOG_FOLDERS_KEY, JSON.stringify({ ...this.all(), [kind]: folder }));
    } catch {
      // A storage that refuses the write only costs the user the remembered folder.
    }
  }

  private all(): Record<string, unknown> {
    try {
      const parsed: unknown = JSON.parse(this.storage?.getItem(DIALOG_FOLDERS_KEY) ?? "{}");
      return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
    } catch {
      return {};
    }
  }
}
