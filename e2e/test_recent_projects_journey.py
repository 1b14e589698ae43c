"""File > Open Recent: the projects last opened, kept across restarts, a vanished one shown but not offered."""

from engine.edit.project_file import Project, write_project
from engine.edit.spans import Span
from ui import answer_file_dialog, click_text, state, wait_for

RECENT = "[aria-label='Open Recent'] [role=menuitem]"


def project_at(path, media, words):
    path.parent.mkdir()
    return write_project(path, Project(media, {"words": words, "segments": [], "language": "en"}, "base", (Span(1, 2),)),
                         "2026-12-15T12:00:00.000Z")


def load_through_the_menu(app, project) -> None:
    click_text(app, "button", "File")
    click_text(app, "[role=menuitem]", "Load Project")
    answer_file_dialog("Open File", str(project))
    wait_for(lambda: state(app, "projectFilePath")["projectFilePath"] == str(project), what=f"{project.name} to open")


def recent_entries(app):
    click_text(app, "button", "File")
    click_text(app, "[role=menuitem]", "Open Recent")
    return wait_for(lambda: app.execute(
        f"return [...document.querySelectorAll(\"{RECENT}\")].map((b) => [b.textContent, b.disabled, b.parentElement.title])"),
        what="the recent projects")


def test_recent_projects_survive_a_restart_and_open(launch_app, backend_service, spoken_media, tmp_path):
    kept = project_at(tmp_path / "kept" / "interview.ruro", spoken_media["wav"], spoken_media["words"])
    gone = project_at(tmp_path / "gone" / "draft.ruro", spoken_media["wav"], spoken_media["words"])

    app = launch_app()
    try:
        load_through_the_menu(app, kept)
        load_through_the_menu(app, gone)
        assert [name for name, _, _ in recent_entries(app)][:2] == ["draft", "interview"]
    finally:
        app.close()

    gone.unlink()
    app = launch_app()
    try:
        entries = recent_entries(app)[:2]
        assert entries == [["draft", True, f"Not found: {gone}"], ["interview", False, str(kept)]]
        click_text(app, RECENT, "interview")
        opened = wait_for(lambda: (s := state(app, "projectFilePath", "cutRanges"))["projectFilePath"] and s,
                          what="the recent project")
        assert opened["projectFilePath"] == str(kept)
        assert [(c["start"], c["end"]) for c in opened["cutRanges"]] == [(1, 2)]
    finally:
        app.close()
