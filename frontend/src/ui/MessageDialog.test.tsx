import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { click, render } from "../testing/render";
import { MessageDialog } from "./MessageDialog";
import { failureNotice, MessageCenter } from "./messages";

afterEach(() => {
  document.body.innerHTML = "";
});

const card = () => document.querySelector("[role=dialog]");

describe("MessageDialog", () => {
  it("shows messages one at a time in the order asked and answers each with the button chosen", async () => {
    const center = new MessageCenter();
    const shown = render(<MessageDialog center={center} />);
    const answers: unknown[] = [];
    let told!: Promise<void>;
    let asked!: Promise<boolean>;
    let dismissed!: Promise<boolean>;
    act(() => {
      told = center.tell({ title: "Export failed", text: "The export could not be written." });
      asked = center.ask({ title: "Delete this zone?", text: "The zone is removed.", confirm: "Delete" });
      dismissed = center.ask({ title: "Delete this marker?", text: "", confirm: "Delete" });
    });
    void told.then(() => answers.push("told"));

    expect(card()?.getAttribute("aria-label")).toBe("Export failed");
    click(shown.button("OK"));
    await told;
    expect(card()?.getAttribute("aria-label")).toBe("Delete this zone?");
    click(shown.button("Delete"));
    expect(await asked).toBe(true);
    // A click beside the card counts as the first button: Cancel.
    click(document.querySelector(".dialog-backdrop")!);
    expect(await dismissed).toBe(false);
    expect(answers).toEqual(["told"]);
    expect(card()).toBeNull();
  });

  it("keeps the technical detail of a failure behind a closed Details toggle", () => {
    const center = new MessageCenter();
    render(<MessageDialog center={center} />);
    const failure = new Error("Python script failed: moov atom not found");
    act(() => void center.tell(failureNotice("Transcription failed", "Quillcut could not transcribe this file.", failure)));

    const text = card()!.querySelector(".dialog-text")!;
    const details = text.querySelector("details")!;
    expect(text.querySelector("p")?.textContent).toBe("Quillcut could not transcribe this file.");
    expect(details.open).toBe(false);
    expect(details.querySelector("summary")?.textContent).toBe("Details");
    expect(details.querySelector("pre")?.textContent).toBe("Python script failed: moov atom not found");
  });
});
