import { X } from "lucide-react";
import { useKeyScope } from "../ui/keyScope";
import { comboLabel, presetName, type Keybinding } from "./keybindings";
import "./shortcuts.css";

/** The live shortcut list over the whole window, built from the list it was opened with. */
export function ShortcutsCheatsheet({ list, onClose }: { list: Keybinding[]; onClose(): void }) {
  // Not modal: Escape closes it and goes on, and every other key still reaches the editor.
  useKeyScope(
    "dialog",
    (event) => {
      if (event.key === "Escape") onClose();
      return "pass";
    },
    { whileTyping: true },
  );

  return (
    <div
      className="keyboard-cheatsheet"
      role="dialog"
      aria-label="Keyboard Shortcuts"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="cheatsheet-card">
        <button type="button" className="icon-button cheatsheet-close" title="Close" aria-label="Close shortcuts" onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
        <div className="cheatsheet-preset">
          Active preset: <span>{presetName(list)}</span>
        </div>
        <h2>Keyboard Shortcuts</h2>
        <table>
          <tbody>
            {list.map((binding, row) => (
              <tr key={`${binding.id}-${row}`}>
                <td className="cheatsheet-keys">{comboLabel(binding.keys)}</td>
                <td className="cheatsheet-label">{binding.label}</td>
                <td className="cheatsheet-category">{binding.category}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="cheatsheet-footer">Customize in Settings • Press ? to close</div>
      </div>
    </div>
  );
}
