import { Keyboard, RotateCcw, TriangleExclamationPoint } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { applyPreset, findConflicts, loadKeybindings, recordedCombo, resetBinding, storeKeybindings, type Keybinding } from "./keybindings";

/** The shortcut list with its presets, conflicts, per-row recording and reset. */
export function SettingsShortcuts({ storage }: { storage: Pick<Storage, "getItem" | "setItem"> }) {
  const [list, setList] = useState<Keybinding[]>(() => loadKeybindings(storage));
  const [editing, setEditing] = useState<{ row: number; pending: string } | null>(null);
  const conflicts = findConflicts(list);

  const keep = (next: Keybinding[]) => {
    storeKeybindings(storage, next);
    setList(next);
  };

  const record = (row: number, event: KeyboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    // Every key belongs to the field, even those the window handles elsewhere (Escape, Ctrl+F).
    event.nativeEvent.stopPropagation();
    const combo = recordedCombo(event);
    if (!combo) return;
    keep(list.map((binding, index) => (index === row ? { ...binding, keys: combo } : binding)));
    setEditing(null);
  };

  return (
    <section className="settings-section">
      <h3>
        <Keyboard size={16} aria-hidden="true" /> Keyboard Shortcuts
      </h3>
      <div className="settings-row">
        <button
          type="button"
          className="button-secondary"
          title="Reset all shortcuts to the Standard preset"
          onClick={() => setList(applyPreset(storage, "standard"))}
        >
          Standard Preset
        </button>
        <button
          type="button"
          className="button-secondary"
          title="Reset all shortcuts to the Left-Hand preset"
          onClick={() => setList(applyPreset(storage, "left-hand"))}
        >
          Left-Hand Preset
        </button>
      </div>
      {conflicts.length > 0 && (
        <div className="settings-conflicts" role="alert">
          <TriangleExclamationPoint size={14} aria-hidden="true" />
          <span>{conflicts.join("; ")}</span>
        </div>
      )}
      <div className="settings-bindings">
        {list.map((binding, row) => (
          <div key={`${binding.id}-${row}`} className="settings-binding">
            <span className="settings-binding-label">{binding.label}</span>
            <input
              className="settings-shortcut mono"
              aria-label={`Shortcut for ${binding.label}`}
              placeholder="Type shortcut"
              title="Click then press the desired key combination"
              value={editing?.row === row ? editing.pending : binding.keys}
              onFocus={() => setEditing({ row, pending: binding.keys })}
              onBlur={() => setEditing(null)}
              onKeyDown={(event) => record(row, event)}
              onChange={(event) => setEditing({ row, pending: event.target.value })}
            />
            <button
              type="button"
              className="icon-button"
              title="Reset this shortcut to default"
              aria-label={`Reset ${binding.label}`}
              onClick={() => keep(resetBinding(list, binding.id))}
            >
              <RotateCcw size={14} aria-hidden="true" />
            </button>
          </div>
        ))}
      </div>
      <p className="muted settings-note">
        Press <kbd>?</kbd> anytime to view shortcuts. Changes apply immediately.
      </p>
    </section>
  );
}
