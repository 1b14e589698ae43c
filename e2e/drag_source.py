"""A small window offering files for dragging, as a file manager does. Run with the system Python
(GTK through PyGObject): drag_source.py PATH... X Y puts it at X, Y and prints a line at each step of a
drag: "ready" once shown, "began" once a drag has begun, "accepted" once a target under the pointer
has said it takes the drop (a button released before then drops nothing), and "ended" once the
drag has ended (the target may ask for the file list until then)."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def began(context: Gdk.DragContext) -> None:
    print("began", flush=True)

    # A target's answer reaches the drag as its chosen action, with no signal for it here.
    def look() -> bool:
        if context.get_selected_action():
            print("accepted", flush=True)
            return GLib.SOURCE_REMOVE
        return GLib.SOURCE_CONTINUE

    GLib.timeout_add(10, look)


def main(paths: list[str], x: int, y: int) -> None:
    window = Gtk.Window(title="Quillcut drag source")
    window.set_default_size(120, 80)
    window.move(x, y)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="drag me"))
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_add_uri_targets()
    area.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris([Gio.File.new_for_path(p).get_uri() for p in paths]))
    area.connect("drag-begin", lambda _w, context: began(context))
    area.connect("drag-end", lambda *_: print("ended", flush=True))
    window.add(area)
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1:-2], int(sys.argv[-2]), int(sys.argv[-1]))
