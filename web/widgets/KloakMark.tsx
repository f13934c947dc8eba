// Kloak's mark: a shield whose lines stand for the details it covers.
export function KloakMark({ className = 'icon' }: { className?: string }) {
  return (
    <svg className={className} viewBox="0 0 16 16" aria-hidden="true" focusable="false">
      <path
        d="M8 1.5 2.75 3.5v3.9c0 3.1 2.2 5.8 5.25 7.1 3.05-1.3 5.25-4 5.25-7.1V3.5z"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.4"
        strokeLinejoin="round"
      />
      <path d="M5.4 7.4h5.2M5.4 9.6h3.4" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" />
    </svg>
  );
}
