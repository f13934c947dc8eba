// Drawing pieces shared by the reply renderer: its context, the one anchor every outside link
// goes through, and the inline runs.
import { createContext, memo, useContext, type ReactNode } from 'react';
import type { EntityType } from '../kloak/index';
import { directTarget, linkTarget, pendingTarget, type Inline, type LinkInline, type TextInline } from './render/index';

/** Screen texts the renderer shows; the chat screen passes them from the catalogue. */
export type RichReplyTexts = {
  photo: string;
  openPhoto: string;
  madeElsewhere: string;
  reportProblem: string;
  saveFailed: string;
  saved: string;
  sources: (count: number) => string;
  pillType: (type: EntityType) => string;
};

/** The pictures store and the picture actions of the full-window viewer. */
export type ReplyPictures = {
  /** An object URL or data text of a made picture; undefined when it is not on this device. */
  load(name: string): Promise<string | undefined>;
  /** Saves into Downloads: the name it was stored under, or null when it was not saved. */
  save(dataUrl: string, fileName: 'orvane.png' | 'orvane.jpg'): Promise<string | null>;
  report(dataUrl: string): void;
};

export type ReplyContextValue = {
  texts: RichReplyTexts;
  pictures?: ReplyPictures;
  onOpenDirect?: () => void;
};

export const ReplyContext = createContext<ReplyContextValue | null>(null);

export function useReplyContext(): ReplyContextValue {
  const value = useContext(ReplyContext);
  if (!value) throw new Error('reply parts drawn outside RichReply');
  return value;
}

/**
 * The only way an outside link reaches the page: checked again here, opened in a new browsing
 * context with neither opener nor referrer (the host's link policy hands it to the browser).
 */
export function OutsideLink({ href, className, children }: { href: string; className?: string; children: ReactNode }) {
  const target = linkTarget(href);
  if (!target || target === directTarget) return <span className={className}>{children}</span>;
  return (
    <a className={className} href={target} target="_blank" rel="noopener noreferrer" referrerPolicy="no-referrer">
      {children}
    </a>
  );
}

function LinkRun({ link }: { link: LinkInline }) {
  const { onOpenDirect } = useReplyContext();
  if (link.href === directTarget)
    return (
      <button type="button" className="rich-link rich-direct" onClick={onOpenDirect}>
        {link.text}
      </button>
    );
  // A link still being written is only link-styled text: no anchor, no target.
  if (link.href === pendingTarget) return <span className="rich-link pending">{link.text}</span>;
  if (!linkTarget(link.href)) return <>{link.text}</>;
  return (
    <OutsideLink className="rich-link" href={link.href}>
      {link.text}
    </OutsideLink>
  );
}

function TextRun({ run }: { run: TextInline }) {
  let node: ReactNode = run.text;
  if (run.code) node = <code>{node}</code>;
  if (run.italic) node = <em>{node}</em>;
  if (run.bold) node = <strong>{node}</strong>;
  if (run.cipher) node = <span className="rich-cipher">{node}</span>;
  return <>{node}</>;
}

// How far a nested list item is drawn inside the one above it; past a few levels it would
// leave no room.
const nestingStep = 1.5;
const deepestDrawn = 5;
export function nestingMargin(depth: number): string {
  return `${Math.min(depth, deepestDrawn) * nestingStep}em`;
}

// Two inline runs that draw the same: a streaming answer reads its open block again on every
// frame into new objects, and only the runs that changed are drawn again.
export function sameInline(a: Inline, b: Inline): boolean {
  if (a === b) return true;
  if (a.kind === 'pill' || b.kind === 'pill') {
    if (a.kind !== 'pill' || b.kind !== 'pill') return false;
    const [x, y] = [a.span, b.span];
    return x.text === y.text && x.placeholder === y.placeholder && x.type === y.type && x.restored === y.restored;
  }
  if (a.kind === 'link' || b.kind === 'link') {
    if (a.kind !== 'link' || b.kind !== 'link') return false;
    return a.text === b.text && a.href === b.href && a.hostLabel === b.hostLabel;
  }
  return a.text === b.text && a.bold === b.bold && a.italic === b.italic && a.code === b.code && a.cipher === b.cipher;
}

const InlineRun = memo(
  function InlineRun({ inline }: { inline: Inline }) {
    const { texts } = useReplyContext();
    switch (inline.kind) {
      case 'text':
        return <TextRun run={inline} />;
      case 'link':
        return <LinkRun link={inline} />;
      case 'pill':
        return (
          <span
            className={inline.span.restored ? 'pii-pill restored' : 'pii-pill'}
            title={texts.pillType(inline.span.type)}
          >
            {inline.span.text}
          </span>
        );
    }
  },
  (a, b) => sameInline(a.inline, b.inline),
);

export function Inlines({ inlines }: { inlines: readonly Inline[] }) {
  return (
    <>
      {inlines.map((inline, k) => (
        <InlineRun key={k} inline={inline} />
      ))}
    </>
  );
}
