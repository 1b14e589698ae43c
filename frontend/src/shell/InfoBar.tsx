import { lastPathComponent } from "../core/additionalClips";
import { ZONE_KIND_TABLE } from "../core/zoneKinds";
import { useReviewQueue } from "../transcript/useReviewQueue";
import { useEditor } from "../core/editorContext";
import { modelLabel } from "../core/modelCatalogue";

/** The line above the transcript: project, media file and the document's counts. */
export function InfoBar({ projectName }: { projectName: string | null }) {
  const videoPath = useEditor((s) => s.videoPath) ?? "";
  const words = useEditor((s) => s.words.length);
  const zoneCounts = useEditor((s) => ZONE_KIND_TABLE.map((row) => ` · ${s[row.list].length} ${row.plural}`).join(""));
  const model = useEditor((s) => s.transcriptionModel);
  const toReview = useReviewQueue().length;
  return (
    <div className="info-bar">
      {projectName && <span className="info-project">{projectName}</span>}
      <span className="info-file">{lastPathComponent(videoPath)}</span>
      <span className="info-counts">
        {words} words{zoneCounts}
      </span>
      {toReview > 0 && (
        <span className="info-review" title="Words that may be wrong: open Review to check them">
          {toReview} to review
        </span>
      )}
      {model && (
        <span className="info-model" title={model}>
          {modelLabel(model)}
        </span>
      )}
    </div>
  );
}
