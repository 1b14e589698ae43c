import { ProductMark } from "./ProductMark";

/** The one top-level view: header, media and transcript panes, and the timeline strip. */
export function MainView() {
  return (
    <div className="main-view">
      <header className="header-bar" />
      <main className="main-area">
        <div className="editor-column">
          <div className="upper-area">
            <section className="media-pane" aria-label="Media">
              <ProductMark />
            </section>
            <section className="transcript-pane" aria-label="Transcript">
              <p className="muted">No transcript yet</p>
            </section>
          </div>
          <section className="timeline-strip" aria-label="Timeline" />
        </div>
      </main>
    </div>
  );
}
