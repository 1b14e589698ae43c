import { ChevronRight } from "lucide-react";
import { useEffect, useState } from "react";
import { projectName } from "../core/projectFile";
import type { RecentProject } from "../platform/hostBridge";

interface Props {
  load(): Promise<RecentProject[]>;
  /** The File menu closes before the project opens. */
  onOpen(path: string): void;
}

/** File > Open Recent: the projects last opened or saved; one that has gone is listed but cannot be chosen. */
export function RecentProjectsMenu({ load, onOpen }: Props) {
  const [shown, setShown] = useState(false);
  const [projects, setProjects] = useState<RecentProject[] | null>(null);
  useEffect(() => {
    let current = true;
    load()
      .then((list) => current && setProjects(list))
      .catch((error: unknown) => {
        console.error("Failed to read the recent projects:", error);
        if (current) setProjects([]);
      });
    return () => {
      current = false;
    };
  }, [load]);

  return (
    <div className="submenu-anchor" onMouseEnter={() => setShown(true)} onMouseLeave={() => setShown(false)}>
      <span className="menu-slot" title="Open a project you worked on lately">
        <button
          type="button"
          role="menuitem"
          className="menu-item"
          aria-haspopup="menu"
          aria-expanded={shown}
          onClick={() => setShown((open) => !open)}
        >
          Open Recent
          <ChevronRight size={14} aria-hidden="true" className="menu-chevron" />
        </button>
      </span>
      {shown && (
        <div className="file-menu recent-menu" role="menu" aria-label="Open Recent">
          {projects === null ? null : projects.length === 0 ? (
            <span className="menu-slot" title="Projects you open or save appear here">
              <button type="button" role="menuitem" className="menu-item" disabled>
                No recent projects
              </button>
            </span>
          ) : (
            projects.map(({ path, exists }) => (
              <span key={path} className="menu-slot" title={exists ? path : `Not found: ${path}`}>
                <button type="button" role="menuitem" className="menu-item" disabled={!exists} onClick={() => onOpen(path)}>
                  {projectName(path)}
                </button>
              </span>
            ))
          )}
        </div>
      )}
    </div>
  );
}
