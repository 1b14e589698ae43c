import { afterEach, describe, expect, it, vi } from "vitest";
import { click, render } from "../testing/render";
import { NO_MEDIA, NO_WORDS } from "../ui/unavailableReasons";
import { Toolbar } from "./Toolbar";

function toolbar(mediaLoaded: boolean, hasWords: boolean) {
  const onTogglePanel = vi.fn();
  const view = render(
    <Toolbar
      mediaLoaded={mediaLoaded}
      hasWords={hasWords}
      openPanel="help"
      fileMenuOpen={false}
      zoneMode="cut"
      modeValues={{ gain: 3, speed: 1.25 }}
      onToggleFileMenu={() => {}}
      onTogglePanel={onTogglePanel}
      onZoneButton={() => {}}
      onModeValue={() => {}}
      fileMenu={null}
    />,
  );
  const state = (label: string) => {
    const button = view.button(label);
    return { disabled: button.disabled, tooltip: button.parentElement!.title, active: button.classList.contains("active") };
  };
  return { view, state, onTogglePanel };
}

const MEDIA_PANELS = ["Edit Zones", "Trim Silence", "Chapter Marks", "Bkg. Music", "Add Clips", "Export"];

describe("toolbar", () => {
  afterEach(() => (document.body.innerHTML = ""));

  it("says why panels are disabled without media", () => {
    const { state } = toolbar(false, false);
    for (const label of MEDIA_PANELS) expect(state(label)).toMatchObject({ disabled: true, tooltip: NO_MEDIA });
    expect(state("AI Tools")).toMatchObject({ disabled: true, tooltip: NO_WORDS });
    expect(state("Settings")).toMatchObject({ disabled: false, tooltip: "Settings" });
  });

  it("enables them with media and words, highlights the open panel and the active mode", () => {
    const { state, view, onTogglePanel } = toolbar(true, true);
    for (const label of [...MEDIA_PANELS, "AI Tools"]) expect(state(label).disabled).toBe(false);
    expect(state("Edit Zones").tooltip).toBe(
      "Open zone editor panel — view and manage all cut, mute, gain, and speed zones",
    );
    expect(state("Help")).toMatchObject({ active: true, tooltip: "View help and feature documentation" });
    expect(state("Cut").active).toBe(true);
    click(view.button("Trim Silence"));
    expect(onTogglePanel).toHaveBeenCalledWith("silence");
  });
});
