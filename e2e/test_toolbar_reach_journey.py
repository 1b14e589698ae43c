"""Every toolbar action stays within reach, from the window's minimum size up."""

import pytest

from ui import wait_for

ACTIONS = ["File", "Cut", "Mute", "Sound Gain", "Speed Adjust", "Edit Zones", "Trim Silence", "Chapter Marks",
           "Bkg. Music", "Add Clips", "Review", "AI Tools", "Export", "Settings", "Help"]

# Where each action can be pressed: a control named for it whose middle is on screen and not covered.
REACHABLE = """
const [names, scope] = arguments;
const onTop = (el) => {
  const box = el.getBoundingClientRect();
  const x = box.left + box.width / 2, y = box.top + box.height / 2;
  if (box.width < 8 || box.height < 8 || x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return false;
  const hit = document.elementFromPoint(x, y);
  return hit === el || el.contains(hit);
};
return names.filter((name) => [...document.querySelectorAll(scope)]
  .some((el) => (el.getAttribute('aria-label') ?? el.textContent.trim()) === name && onTop(el)));
"""


def reachable(app, scope: str) -> set[str]:
    return set(app.execute(REACHABLE, ACTIONS + ["More"], scope))


def has_more(app) -> bool:
    return "More" in reachable(app, ".toolbar button")


@pytest.mark.parametrize("width", [1024, 1280, 1400])
def test_every_toolbar_action_is_on_screen_or_in_more(app, width):
    app.set_window_rect(width, 700)
    wait_for(lambda: app.execute("return innerWidth") == width, what="the window to take its width")
    # The bar refits once it learns its new width: then it shows every action or offers "More".
    def settled():
        return (set(ACTIONS) <= (names := reachable(app, ".toolbar button")) or has_more(app)) and names

    missing = set(ACTIONS) - wait_for(settled, what="the toolbar to fit its width")
    # A button drawn as its icon alone is named by its tooltip; the labels shown lead the row.
    slots = app.execute("return [...document.querySelectorAll('.toolbar-panels .toolbar-slot')].map((s) =>"
                        " [s.querySelector('button').getAttribute('aria-label'), Boolean(s.querySelector('.toolbar-label')), s.title])")
    for name, labelled, tooltip in slots:
        assert labelled or tooltip.startswith(name), (name, tooltip)
    labels = [labelled for name, labelled, _ in slots if name != "More"]
    assert labels == sorted(labels, reverse=True)
    if missing:
        app.execute("document.querySelector('.toolbar button[aria-label=\"More\"]').click()")
        in_menu = wait_for(lambda: reachable(app, ".more-menu [role=menuitem]"), what="the More menu")
        assert missing <= in_menu
    if width >= 1400:
        assert not missing


def test_a_panel_opens_from_the_more_menu_at_the_minimum_size(app):
    app.set_window_rect(1024, 700)
    wait_for(lambda: app.execute("return innerWidth") == 1024, what="the window to take its width")
    wait_for(lambda: has_more(app), what="the More button")
    app.execute("document.querySelector('.toolbar button[aria-label=\"More\"]').click()")
    app.execute("[...document.querySelectorAll('.more-menu [role=menuitem]')].find((b) => b.textContent === 'Help').click()")
    assert wait_for(lambda: app.execute("return document.querySelector('.side-panel')?.textContent ?? ''"),
                    what="the Help panel")
