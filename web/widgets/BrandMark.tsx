// The brand mark in its dark and light drawings; the style sheet shows the one of the theme.
export function BrandMark({ size }: { size: 'login' | 'rail' }) {
  return (
    <span className={`brand-mark brand-mark-${size}`} role="img" aria-label="Orvane">
      <img className="brand-dark" src="/brand/orvane-mark-dark.svg" alt="" />
      <img className="brand-light" src="/brand/orvane-mark-light.svg" alt="" />
    </span>
  );
}
