import { describe, expect, it } from "vitest";
import { isSoundOnly, pictureSize } from "./mediaPicture";

const picture = (path: string, width: number, height: number) => ({ path, width, height });

describe("the open media's picture", () => {
  it.each([
    ["nothing open", null, null, undefined, false],
    ["an MP3 not probed yet", "/a/talk.mp3", null, undefined, true],
    [".opus not probed yet", "/a/talk.opus", null, undefined, true],
    [".oga not probed yet", "/a/talk.OGA", null, undefined, true],
    ["an MP4 not probed yet", "/a/talk.mp4", null, undefined, false],
    ["an MP4 holding sound alone", "/a/talk.mp4", picture("/a/talk.mp4", 0, 0), null, true],
    ["an Ogg file with a picture", "/a/talk.ogg", picture("/a/talk.ogg", 640, 360), { width: 640, height: 360 }, false],
    ["a probe of the media open before", "/a/talk.mp3", picture("/a/film.mp4", 1280, 720), undefined, true],
  ])("%s", (_name, videoPath, mediaPicture, size, soundOnly) => {
    const media = { videoPath, mediaPicture };
    expect(pictureSize(media)).toEqual(size);
    expect(isSoundOnly(media)).toBe(soundOnly);
  });
});
