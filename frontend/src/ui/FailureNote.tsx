import { DetailsToggle } from "./DetailsToggle";
import type { Notice } from "./messages";

/** A failure shown inside a panel: its sentence in a red box, the technical detail behind a toggle. */
export function FailureNote({ notice }: { notice: Pick<Notice, "text" | "details"> }) {
  return (
    <div className="panel-error" role="alert">
      {notice.text}
      <DetailsToggle details={notice.details} />
    </div>
  );
}
