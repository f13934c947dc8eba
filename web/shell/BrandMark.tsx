// The brand mark; the style sheets give it its look per size.
export function BrandMark({ size }: { size: 'login' | 'rail' }) {
  return <div className={`brand-mark brand-mark-${size}`} role="img" aria-label="Orvane" />;
}
