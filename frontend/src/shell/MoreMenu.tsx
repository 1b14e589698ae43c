import { Ellipsis } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import type { PanelId } from "../ui/panels";
import { useOutsideClick } from "../ui/useOutsideClick";
import type { PanelAction } from "./panelActions";

interface Props {
  /** The panel buttons that did not fit, in toolbar order, with their group separators. */
  actions: (PanelAction | "separator")[];
  openPanel: PanelId | null;
  blockedBy(needs: PanelAction["needs"]): string | null;
  onChoose(panel: PanelId): void;
}

/** The toolbar's last button: the panel buttons the window has no room for, as a menu. */
export function MoreMenu({ actions, openPanel, blockedBy, onChoose }: Props) {
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsideClick(menu, close);
  // A separator only between two groups that are both in the menu.
  const entries = actions.filter((action, i) => action !== "separator" || (i > 0 && i < actions.length - 1));
  const holdsOpenPanel = actions.some((action) => action !== "separator" && action.panel === openPanel);

  return (
    <div className="file-menu-anchor">
      <span className="toolbar-slot" title="More">
        <button
          type="button"
          className={`toolbar-button toolbar-more${open || holdsOpenPanel ? " active" : ""}`}
          aria-label="More"
          aria-haspopup="menu"
          aria-expanded={open}
          onClick={() => setOpen((shown) => !shown)}
        >
          <Ellipsis size={16} aria-hidden="true" />
        </button>
      </span>
      {open && (
        <div className="file-menu more-menu" role="menu" ref={menu}>
          {entries.map((action, i) => {
            if (action === "separator") return <div key={i} className="menu-separator" role="separator" />;
            const blocked = blockedBy(action.needs);
            const Icon = action.icon;
            return (
              <span key={action.panel} className="menu-slot" title={blocked ?? action.tooltip ?? action.label}>
                <button
                  type="button"
                  role="menuitem"
                  className={`menu-item${openPanel === action.panel ? " active" : ""}`}
                  disabled={blocked !== null}
                  onClick={() => {
                    close();
                    onChoose(action.panel);
                  }}
                >
                  <Icon size={14} aria-hidden="true" />
                  {action.label}
                </button>
              </span>
            );
          })}
        </div>
      )}
    </div>
  );
}
