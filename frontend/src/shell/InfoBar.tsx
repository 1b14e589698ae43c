import { lastPathComponent } from "../core/additionalClips";
import { useReviewQueue } from "../transcript/useReviewQueue";
import { useEditor } from "../core/editorContext";

/** The line above the transcript: project, media file and the document's counts. */
export function InfoBar({ projectName }: { projectName: string | null }) {
  const videoPath = useEditor((s) => s.videoPath) ?? "";
  const words = useEditor((s) => s.words.length);
  const cuts = useEditor((s) => s.cutRanges.length);
  const mutes = useEditor((s) => s.muteRanges.length);
  const gains = useEditor((s) => s.gainRanges.length);
  const speeds = useEditor((s) => s.speedRanges.length);
  const model = useEditor((s) => s.transcriptionModel);
  const toReview = useReviewQueue().length;
  return (
    <div className="info-bar">
      {projectName && <span className="info-project">{projectName}</span>}
      <span className="info-file">{lastPathComponent(videoPath)}</span>
      <span className="info-counts">
        {words} words · {cuts} cuts · {mutes} mutes · {gains} gains · {speeds} speeds
      </span>
      {toReview > 0 && (
        <span className="info-review" title="Words that may be wrong: open Review to check them">
          {toReview} to review
        </span>
      )}
      {model && <span className="info-model">{model}</span>}
    </div>
  );
}
