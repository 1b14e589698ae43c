import { describe, expect, it } from "vitest";
import { HOST_FILE_DROP, onHostFileDrop } from "../platform/hostFileDrops";
import { droppedFilesToOpen } from "./droppedFile";

describe("what a drop opens", () => {
  it.each([
    [["/notes.txt", "/talk.MP4", "/show.ruro"], { kind: "file", path: "/show.ruro" }],
    [["/notes.txt", "/talk.MP4"], { kind: "file", path: "/talk.MP4" }],
    [["/notes.txt", "/recording.opus"], { kind: "file", path: "/recording.opus" }],
    [["/a.b/notes", "/sheet.ods"], { kind: "file", path: "/a.b/notes" }],
    [["/Diane.wav", "/notes.txt", "/Sam.m4a"], { kind: "tracks", paths: ["/Diane.wav", "/Sam.m4a"] }],
    [["/Diane.wav", "/Sam.wav", "/show.ruro"], { kind: "file", path: "/show.ruro" }],
    [[], null],
  ])("%j opens %j", (paths, opened) => expect(droppedFilesToOpen(paths)).toEqual(opened));
});

describe("the host's file drops", () => {
  it("hands on the paths of a well-formed drop only, until disposed", () => {
    const heard: string[][] = [];
    const target = new EventTarget();
    const stop = onHostFileDrop(target, (paths) => heard.push(paths));
    const drop = (detail: unknown) => target.dispatchEvent(new CustomEvent(HOST_FILE_DROP, { detail }));
    drop({ paths: ["/media/talk.mp4", 7, ""] });
    drop({ paths: "/media/talk.mp4" });
    drop(null);
    drop({ paths: [] });
    stop();
    drop({ paths: ["/late.mp4"] });
    expect(heard).toEqual([["/media/talk.mp4"]]);
  });
});
