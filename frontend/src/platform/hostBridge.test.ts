import { describe, expect, it } from "vitest";
import { MEDIA_FILTERS, PROJECT_FILTERS, SAVE_FILTERS } from "./dialogFilters";
import { DIALOG_FOLDERS_KEY, DialogFolders } from "./dialogFolders";
import { AUTOSAVE_PIECE_LENGTH, HostBridge } from "./hostBridge";
import { HostError, type DialogRequest, type HostTransport } from "./hostTransport";

interface Call {
  kind: string;
  detail: unknown;
}

/** A settings storage held in memory. */
function memorySettings(entries: Record<string, string> = {}) {
  const items = new Map(Object.entries(entries));
  return { getItem: (key: string) => items.get(key) ?? null, setItem: (key: string, value: string) => void items.set(key, value) };
}

/** Records what the bridge asks of the host and answers from a script. */
function fakeHost(answers: { invoke?: (name: string) => unknown; dialog?: unknown } = {}, settings = memorySettings()) {
  const calls: Call[] = [];
  const transport: HostTransport = {
    invoke: async (name, args) => {
      calls.push({ kind: "invoke", detail: { name, args } });
      return answers.invoke ? answers.invoke(name) : null;
    },
    openDialog: async (request: DialogRequest) => {
      calls.push({ kind: "open", detail: request });
      return answers.dialog ?? null;
    },
    saveDialog: async (request: DialogRequest) => {
      calls.push({ kind: "save", detail: request });
      return answers.dialog ?? null;
    },
    folderDialog: async (request: DialogRequest) => {
      calls.push({ kind: "folder", detail: request });
      return answers.dialog ?? null;
    },
    readTextFile: async (path) => {
      calls.push({ kind: "read", detail: path });
      return "text";
    },
    writeTextFile: async (path, contents) => {
      calls.push({ kind: "write", detail: { path, contents } });
    },
  };
  return { bridge: new HostBridge(transport, new DialogFolders(settings)), calls, answers };
}

describe("HostBridge dialogs", () => {
  const custom = [{ name: "Subtitles", extensions: ["srt"] }];
  it.each([
    ["openFile without options uses the media filters", (b: HostBridge) => b.openFile(), { kind: "open", detail: { filters: MEDIA_FILTERS } }],
    ["openFile with a list shows exactly that list", (b: HostBridge) => b.openFile({ filters: custom }), { kind: "open", detail: { filters: custom } }],
    ["openFile with a non-list falls back to media filters", (b: HostBridge) => b.openFile({ filters: "srt" }), { kind: "open", detail: { filters: MEDIA_FILTERS } }],
    ["saveFile proposes a text defaultPath", (b: HostBridge) => b.saveFile({ defaultPath: "/tmp/a.mp4" }), { kind: "save", detail: { filters: SAVE_FILTERS, defaultPath: "/tmp/a.mp4" } }],
    ["saveFile with a non-text defaultPath proposes nothing", (b: HostBridge) => b.saveFile({ defaultPath: 42, filters: custom }), { kind: "save", detail: { filters: custom } }],
  ])("%s", async (_name, act, expected) => {
    const { bridge, calls } = fakeHost();
    await act(bridge);
    expect(calls).toEqual([expected]);
  });

  it("a folder dialog starts beside the folder the last one of its kind chose", async () => {
    const { bridge, calls } = fakeHost({ dialog: "/media/usb/whisper-base" });
    expect(await bridge.chooseFolder("model-folder")).toBe("/media/usb/whisper-base");
    await bridge.chooseFolder("model-folder");
    expect(calls).toEqual([
      { kind: "folder", detail: { filters: [] } },
      { kind: "folder", detail: { filters: [], defaultPath: "/media/usb" } },
    ]);
  });

  it("project dialogs start in the projects directory with the project filter", async () => {
    const { bridge, calls } = fakeHost({ invoke: () => "/home/u/Projects" });
    await bridge.openProject();
    await bridge.saveProject();
    expect(calls).toEqual([
      { kind: "invoke", detail: { name: "get_projects_directory", args: {} } },
      { kind: "open", detail: { filters: PROJECT_FILTERS, defaultPath: "/home/u/Projects" } },
      { kind: "invoke", detail: { name: "get_projects_directory", args: {} } },
      { kind: "save", detail: { filters: PROJECT_FILTERS, defaultPath: "/home/u/Projects/project.ruro" } },
    ]);
  });

  it.each([
    ["a path", "/x/y.mp4", "/x/y.mp4"],
    ["cancel", null, null],
    ["several paths", ["/a", "/b"], null],
  ])("a dialog answering %s gives %s", async (_name, answer, expected) => {
    const { bridge } = fakeHost({ dialog: answer });
    expect(await bridge.openFile()).toBe(expected);
  });
});

describe("HostBridge commands", () => {
  it.each([
    ["encryptString", (b: HostBridge) => b.encryptString("k"), "encrypt_string", { data: "k" }],
    ["decryptString", (b: HostBridge) => b.decryptString("v1:x"), "decrypt_string", { encrypted: "v1:x" }],
    ["ensureModel", (b: HostBridge) => b.ensureModel("base"), "ensure_model", { modelName: "base" }],
    ["transcribe without language", (b: HostBridge) => b.transcribe("/a.wav", "base"), "transcribe_audio", { filePath: "/a.wav", modelName: "base" }],
    ["transcribe with language", (b: HostBridge) => b.transcribe("/a.wav", "base", "de"), "transcribe_audio", { filePath: "/a.wav", modelName: "base", language: "de" }],
    ["listModels", (b: HostBridge) => b.listModels(), "list_models", { folders: [] }],
    ["listModels with folders", (b: HostBridge) => b.listModels(["/m"]), "list_models", { folders: ["/m"] }],
    ["inspectModelFolder", (b: HostBridge) => b.inspectModelFolder("/m"), "inspect_model_folder", { path: "/m" }],
    ["deleteModel", (b: HostBridge) => b.deleteModel("/m"), "delete_model", { path: "/m" }],
    ["logError", (b: HostBridge) => b.logError("m", "s", "c"), "log_error", { message: "m", stack: "s", componentStack: "c" }],
    ["writeAutosave", (b: HostBridge) => b.writeAutosave("{}"), "write_autosave", { data: "{}", piece: 0, more: false }],
    ["readAutosave", (b: HostBridge) => b.readAutosave(), "read_autosave", {}],
    ["deleteAutosave", (b: HostBridge) => b.deleteAutosave(), "delete_autosave", {}],
    ["getServiceToken", (b: HostBridge) => b.getServiceToken(), "get_service_token", {}],
    ["getBackendUrl", (b: HostBridge) => b.getBackendUrl(), "get_backend_url", {}],
  ])("%s calls the host command with its keys", async (_name, act, command, args) => {
    const { bridge, calls } = fakeHost();
    await act(bridge);
    expect(calls).toEqual([{ kind: "invoke", detail: { name: command, args } }]);
  });

  it("passes the host's failure on unchanged", async () => {
    const failure = new HostError("Command list_models not found");
    const { bridge } = fakeHost({
      invoke: () => {
        throw failure;
      },
    });
    await expect(bridge.listModels()).rejects.toBe(failure);
    expect(String(failure)).toBe("Command list_models not found");
  });

  it.each([
    ["t0ken", "t0ken"],
    [null, null],
    [42, null],
  ])("gives the service token %s the host answers as %s", async (answer, expected) => {
    const { bridge } = fakeHost({ invoke: () => answer });
    expect(await bridge.getServiceToken()).toBe(expected);
  });

  it("writeFile answers true after the host wrote the text", async () => {
    const { bridge, calls } = fakeHost();
    expect(await bridge.writeFile("/p.ruro", "{}")).toBe(true);
    expect(calls).toEqual([{ kind: "write", detail: { path: "/p.ruro", contents: "{}" } }]);
  });
});

describe("HostBridge autosave", () => {
  const invoked = (calls: Call[]) => calls.map((c) => c.detail as { name: string; args: { data?: string; piece?: number; more?: boolean } });

  it("sends a long text in pieces that join to it, without parting a surrogate pair", async () => {
    const text = "x".repeat(AUTOSAVE_PIECE_LENGTH - 1) + "🎙" + "y".repeat(AUTOSAVE_PIECE_LENGTH + 5);
    const { bridge, calls } = fakeHost();
    await bridge.writeAutosave(text);
    const pieces = invoked(calls).map((c) => c.args);
    expect(pieces.map(({ piece, more }) => [piece, more])).toEqual([[0, true], [1, true], [2, false]]);
    expect(pieces.map((p) => p.data).join("")).toBe(text);
    expect(pieces[0]!.data).toHaveLength(AUTOSAVE_PIECE_LENGTH - 1);
    expect(pieces.every((p) => p.data!.length <= AUTOSAVE_PIECE_LENGTH)).toBe(true);
  });

  it("sends an empty text as one piece", async () => {
    const { bridge, calls } = fakeHost();
    await bridge.writeAutosave("");
    expect(invoked(calls).map((c) => c.args)).toEqual([{ data: "", piece: 0, more: false }]);
  });

  it("takes writes and removals in turn, so the pieces of two writes never mix, and goes on after a failure", async () => {
    const calls: { name: string; args: unknown }[] = [];
    const transport = {
      invoke: async (name: string, args: { data?: string }) => {
        await new Promise((resolve) => setTimeout(resolve, 1));
        calls.push({ name, args });
        if (args.data === "b".repeat(AUTOSAVE_PIECE_LENGTH)) throw new HostError("disk full");
        return null;
      },
    } as unknown as HostTransport;
    const bridge = new HostBridge(transport, new DialogFolders(memorySettings()));
    const first = bridge.writeAutosave("a".repeat(AUTOSAVE_PIECE_LENGTH * 2));
    const failing = bridge.writeAutosave("b".repeat(AUTOSAVE_PIECE_LENGTH + 1));
    const removed = bridge.deleteAutosave();
    const last = bridge.writeAutosave("c");
    await expect(failing).rejects.toThrow("disk full");
    await Promise.all([first, removed, last]);
    expect(calls.map((c) => `${c.name}:${(c.args as { data?: string }).data?.[0] ?? ""}`)).toEqual([
      "write_autosave:a",
      "write_autosave:a",
      "write_autosave:b",
      "delete_autosave:",
      "write_autosave:c",
    ]);
  });
});

describe("HostBridge remembered folders", () => {
  const starts = (calls: Call[]) => calls.filter((c) => c.kind !== "invoke").map((c) => (c.detail as DialogRequest).defaultPath);

  it("starts each kind of dialog where its last choice was made, and nothing else moves it", async () => {
    const host = fakeHost({ invoke: () => "/home/u/Projects" });
    const exportTo = { defaultPath: "/media/talk_edited.mp4", filters: [{ name: "MP4 Video", extensions: ["mp4"] }], kind: "export" };
    host.answers.dialog = "/media/in/talk.mp4";
    await host.bridge.openFile();
    host.answers.dialog = "/out/first.mp4";
    await host.bridge.saveFile(exportTo);
    host.answers.dialog = null;
    await host.bridge.openFile();
    await host.bridge.openProject();
    await host.bridge.saveFile({ ...exportTo, filters: [{ name: "MP3 Audio", extensions: ["mp3"] }], defaultPath: "/media/talk_edited.mp3" });
    await host.bridge.openFile();
    expect(starts(host.calls)).toEqual([
      undefined,
      "/media/talk_edited.mp4",
      "/media/in",
      "/home/u/Projects",
      "/out/talk_edited.mp3",
      "/media/in",
    ]);
  });

  it.each([
    ["not JSON", "{"],
    ["a list", "[]"],
    ["a folder that is not a path", JSON.stringify({ "open:Audio and Video Files": "relative/dir" })],
  ])("ignores a stored value that is %s", async (_, stored) => {
    const host = fakeHost({ dialog: "/media/in/talk.mp4" }, memorySettings({ [DIALOG_FOLDERS_KEY]: stored }));
    await host.bridge.openFile();
    await host.bridge.openFile();
    expect(starts(host.calls)).toEqual([undefined, "/media/in"]);
  });
});

describe("HostBridge recent projects", () => {
  it("asks the host and keeps only well-formed entries", async () => {
    const listed = [{ path: "/p/a.ruro", exists: true }, { path: "/p/b.ruro", exists: false }, { path: 3, exists: true }, null];
    const { bridge, calls } = fakeHost({ invoke: () => listed });
    expect(await bridge.noteRecentProject("/p/a.ruro")).toEqual(listed.slice(0, 2));
    expect(await bridge.recentProjects()).toEqual(listed.slice(0, 2));
    expect(calls.map((c) => c.detail)).toEqual([
      { name: "note_recent_project", args: { path: "/p/a.ruro" } },
      { name: "recent_projects", args: {} },
    ]);
  });
});
