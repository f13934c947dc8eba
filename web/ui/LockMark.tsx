// The lock of a value that is always protected (card, bank and ID numbers), drawn the same in
// every review. An outline, so it shows without an emoji font.
export function LockMark() {
  return (
    <svg className="icon lock-mark" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
      <rect x="3.25" y="7" width="9.5" height="7" rx="1.5" fill="none" stroke="currentColor" strokeWidth="1.4" />
      <path d="M5.5 7V5a2.5 2.5 0 0 1 5 0v2" fill="none" stroke="currentColor" strokeWidth="1.4" />
    </svg>
  );
}
