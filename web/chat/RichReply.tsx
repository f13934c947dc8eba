// One answer as the chat draws it: blocks from its display runs, links filtered, photos, the
// primary destinations and the sources toggle. While the answer streams, the parser keeps the
// finished blocks and the groups of them are not drawn again.
import { memo, useMemo, useRef, useState, type Ref } from 'react';
import type { DisplayRun } from './display_runs';
import type { SourceLink } from './chat_types';
import {
  filterBlock,
  isAccuracyFooter,
  linkedHrefs,
  primaryDestinations,
  ReplyParser,
  textSources,
  verifiedHrefsOf,
  verifiedSourceList,
  type Block,
  type ListedSource,
  type VerifiedHrefs,
} from './render/index';
import {
  Inlines,
  nestingMargin,
  OutsideLink,
  ReplyContext,
  useReplyContext,
  type ReplyPictures,
  type RichReplyTexts,
} from './ReplyParts';
import { ReplyPhoto } from './ReplyPhoto';
import { groupSize } from './streaming_blocks';

export type { ReplyPictures, RichReplyTexts } from './ReplyParts';

export type RichReplyProps = {
  spans: readonly DisplayRun[];
  images: boolean;
  verifiedSources?: readonly SourceLink[];
  writing?: boolean;
  onOpenDirect?: () => void;
  texts: RichReplyTexts;
  pictures?: ReplyPictures;
};

const nesting = (depth: number | undefined) =>
  depth ? { 'data-depth': depth, style: { marginInlineStart: nestingMargin(depth) } } : {};

const BlockView = memo(function BlockView({ block, images }: { block: Block; images: boolean }) {
  switch (block.kind) {
    case 'p':
      if (block.quote)
        return (
          <blockquote className="rich-p rich-quote">
            <Inlines inlines={block.inlines} />
          </blockquote>
        );
      return (
        <p className={isAccuracyFooter(block) ? 'rich-p rich-footnote' : 'rich-p'}>
          <Inlines inlines={block.inlines} />
        </p>
      );
    case 'h':
      return (
        <p className={`rich-h rich-h${block.level}`} role="heading" aria-level={block.level}>
          <Inlines inlines={block.inlines} />
        </p>
      );
    case 'li':
      return block.ordered ? (
        <p className="rich-ol" data-index={block.index} {...nesting(block.depth)}>
          <span className="rich-num">{`${block.index}.`}</span> <Inlines inlines={block.inlines} />
        </p>
      ) : (
        <p className="rich-li" {...nesting(block.depth)}>
          <Inlines inlines={block.inlines} />
        </p>
      );
    case 'code':
      return (
        <pre className="rich-code" tabIndex={0}>
          <code>
            <Inlines inlines={block.inlines} />
          </code>
        </pre>
      );
    case 'table':
      return (
        <div className="rich-table-frame" tabIndex={0}>
          <table className="rich-table">
            <thead>
              <tr>
                {block.headers.map((cell, k) => (
                  <th key={k}>
                    <Inlines inlines={cell} />
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row, r) => (
                <tr key={r}>
                  {row.map((cell, k) => (
                    <td key={k}>
                      <Inlines inlines={cell} />
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case 'image':
      return images ? <ReplyPhoto href={block.href} /> : null;
  }
});

// Finished blocks come back as the same objects, so a full group of `groupSize` compares equal
// and is skipped.
const BlockGroup = memo(
  function BlockGroup({ blocks, images }: { blocks: readonly Block[]; images: boolean }) {
    return (
      <>
        {blocks.map((block, k) => (
          <BlockView key={k} block={block} images={images} />
        ))}
      </>
    );
  },
  (a, b) =>
    a.images === b.images &&
    (a.blocks === b.blocks || (a.blocks.length === b.blocks.length && a.blocks.every((x, k) => x === b.blocks[k]))),
);

type Drawn = { verified?: VerifiedHrefs; blocks: readonly Block[]; kept: (Block | null)[]; groups: Block[][] };

// While an answer streams, its blocks come back as the same objects in the same places: each is
// filtered once, and every full group before the first changed block is handed on as the same
// array, so that neither the filter nor React looks at it again.
function useBlockGroups(blocks: readonly Block[], verified: VerifiedHrefs | undefined): Block[][] {
  const last = useRef<Drawn>({ blocks: [], kept: [], groups: [] });
  return useMemo(() => {
    const previous = last.current;
    let same = 0;
    if (previous.verified === verified) {
      const limit = Math.min(blocks.length, previous.blocks.length);
      while (same < limit && blocks[same] === previous.blocks[same]) same++;
    }
    const kept = previous.kept.slice(0, same);
    for (let k = same; k < blocks.length; k++) kept.push(filterBlock(blocks[k], verified) ?? null);
    let shown = 0;
    for (let k = 0; k < same; k++) if (kept[k]) shown++;
    const fullGroups = Math.floor(shown / groupSize);
    const groups = previous.groups.slice(0, fullGroups).filter((g) => g.length === groupSize);
    let group: Block[] = [];
    let index = 0;
    for (const block of kept) {
      if (!block) continue;
      if (index++ < groups.length * groupSize) continue;
      group.push(block);
      if (group.length === groupSize) {
        groups.push(group);
        group = [];
      }
    }
    if (group.length) groups.push(group);
    last.current = { verified, blocks, kept, groups };
    return groups;
  }, [blocks, verified]);
}

function SourcesToggle({ sources }: { sources: readonly ListedSource[] }) {
  const { texts } = useReplyContext();
  const [open, setOpen] = useState(false);
  return (
    <div>
      <button type="button" className="rich-sources-toggle" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        {texts.sources(sources.length)}
      </button>
      {open ? (
        <ul className="rich-sources">
          {sources.map((source) => (
            <li key={source.href} className="rich-source">
              <OutsideLink href={source.href}>{source.title}</OutsideLink>{' '}
              <span className="rich-source-domain">{source.domain}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

// Drawn again only when its own props change, not whenever the screen around it is drawn.
export const RichReply = memo(function RichReply({
  spans,
  images,
  verifiedSources,
  writing,
  onOpenDirect,
  texts,
  pictures,
}: RichReplyProps) {
  const parser = useRef<ReplyParser | null>(null);
  parser.current ??= new ReplyParser();
  const final = !writing;
  const blocks = useMemo(() => parser.current!.update(spans, final), [spans, final]);
  const verified = useMemo(() => verifiedHrefsOf(verifiedSources), [verifiedSources]);
  const groups = useBlockGroups(blocks, verified);
  const sources = useMemo(() => {
    if (writing) return [];
    return verifiedSources?.length ? verifiedSourceList(verifiedSources) : textSources(blocks);
  }, [writing, verifiedSources, blocks]);
  const destinations = useMemo(
    () => (!writing && verifiedSources?.length ? primaryDestinations(verifiedSources, linkedHrefs(groups.flat())) : []),
    [writing, verifiedSources, groups],
  );
  const context = useMemo(() => ({ texts, pictures, onOpenDirect }), [texts, pictures, onOpenDirect]);
  return (
    <ReplyContext.Provider value={context}>
      <div className="rich">
        {groups.map((group, k) => (
          <BlockGroup key={k} blocks={group} images={images} />
        ))}
        {destinations.length ? (
          <div className="rich-dests">
            {destinations.map((d) => (
              <OutsideLink key={d.url} className="rich-dest" href={d.url}>
                {d.title}
              </OutsideLink>
            ))}
          </div>
        ) : null}
        {sources.length ? <SourcesToggle sources={sources} /> : null}
      </div>
    </ReplyContext.Provider>
  );
});

export type StreamingRichProps = {
  groups: readonly Block[][];
  images: boolean;
  onOpenDirect?: () => void;
  texts: RichReplyTexts;
  pictures?: ReplyPictures;
  // The answer's element: the blocks after the groups are drawn there in place (open_blocks.ts).
  richRef: Ref<HTMLDivElement>;
};

/** A streaming answer's settled groups, as `RichReply` draws them while it is written. */
export const StreamingRich = memo(function StreamingRich({
  groups,
  images,
  onOpenDirect,
  texts,
  pictures,
  richRef,
}: StreamingRichProps) {
  const context = useMemo(() => ({ texts, pictures, onOpenDirect }), [texts, pictures, onOpenDirect]);
  return (
    <ReplyContext.Provider value={context}>
      <div className="rich" ref={richRef}>
        {groups.map((group, k) => (
          <BlockGroup key={k} blocks={group} images={images} />
        ))}
      </div>
    </ReplyContext.Provider>
  );
});
