/** The program's mark: a speech bubble holding three level bars, with three text lines beside it. */
export function ProductMark({ size = 96 }: { size?: number }) {
  return (
    <svg className="product-mark" width={size} height={size} viewBox="0 0 96 96" role="img" aria-label="Quillcut">
      <rect x="0" y="0" width="96" height="96" rx="22" fill="#6366f1" fillOpacity="0.14" />
      <path
        d="M18 24h38a6 6 0 0 1 6 6v22a6 6 0 0 1-6 6H34l-10 9v-9h-6a6 6 0 0 1-6-6V30a6 6 0 0 1 6-6z"
        fill="none"
        stroke="#6366f1"
        strokeWidth="4"
        strokeLinejoin="round"
      />
      <g stroke="#818cf8" strokeWidth="4" strokeLinecap="round">
        <line x1="28" y1="36" x2="28" y2="46" />
        <line x1="37" y1="32" x2="37" y2="50" />
        <line x1="46" y1="37" x2="46" y2="45" />
        <line x1="70" y1="32" x2="84" y2="32" />
        <line x1="70" y1="41" x2="84" y2="41" />
        <line x1="70" y1="50" x2="80" y2="50" />
      </g>
    </svg>
  );
}
