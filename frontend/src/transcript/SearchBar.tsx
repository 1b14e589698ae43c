import { ChevronLeft, ChevronRight, X } from "lucide-react";
import type { RefObject } from "react";

interface Props {
  query: string;
  counter: string;
  field: RefObject<HTMLInputElement | null>;
  onQuery(query: string): void;
  onNext(): void;
  onPrevious(): void;
  onClose(): void;
  /** Selects every match; null while there are none. */
  onSelectAll: (() => void) | null;
}

/** The find bar; `speaker:Name` in the query keeps to one speaker's words. */
export function SearchBar({ query, counter, field, onQuery, onNext, onPrevious, onClose, onSelectAll }: Props) {
  return (
    <div className="search-bar">
      <input
        ref={field}
        className="search-field"
        placeholder="Search transcript"
        title='Words to find; "speaker:Name" keeps to one speaker, "speaker:Name" alone finds all they say'
        aria-label="Search transcript"
        value={query}
        onChange={(event) => onQuery(event.target.value)}
      />
      <span className="search-counter mono">{counter}</span>
      <button type="button" className="icon-button" title="Previous match (Shift+Enter)" aria-label="Previous match" onClick={onPrevious}>
        <ChevronLeft size={14} aria-hidden="true" />
      </button>
      <button type="button" className="icon-button" title="Next match (Enter)" aria-label="Next match" onClick={onNext}>
        <ChevronRight size={14} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="toolbar-button"
        title="Select every match, to cut, mute or change the volume of all of them"
        disabled={onSelectAll === null}
        onClick={onSelectAll ?? undefined}
      >
        Select all
      </button>
      <button type="button" className="icon-button" title="Close search (Esc)" aria-label="Close search" onClick={onClose}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
