// The one place an answer's text is drawn in the thread: a committed answer from its runs, and
// the answer being streamed, taken, paced and drawn at most once per frame while it grows.
import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { translate, useLanguageRevision } from '../i18n/index';
import type { DisplayRun } from './display_runs';
import type { SourceLink } from './chat_types';
import type { StreamedText } from './framed_text';
import { OpenBlocks } from './open_blocks';
import { type Block, type StreamMode } from './render/index';
import { RichReply, StreamingRich, type ReplyPictures, type RichReplyTexts } from './RichReply';
import { sameGroups, StreamingBlocks } from './streaming_blocks';
import { PacedReply, type PacedReplyOptions } from './paced_reply';

export function replyTexts(): RichReplyTexts {
  return {
    photo: translate('gallery.photo'),
    openPhoto: translate('gallery.openPhoto'),
    madeElsewhere: translate('picture.notHere'),
    reportProblem: translate('report.action'),
    saveFailed: translate('picture.saveFailed'),
    saved: translate('picture.saved'),
    sources: (count) => translate('reply.sources', { count }),
    // The type's own name: the tooltip tells which kind of detail the pill stands for.
    pillType: (type) => type,
  };
}

export type ReplyBodyProps = {
  spans: readonly DisplayRun[];
  images: boolean;
  verifiedSources?: readonly SourceLink[];
  onOpenDirect?: () => void;
  pictures?: ReplyPictures;
};

export const ReplyBody = memo(function ReplyBody({
  spans,
  images,
  verifiedSources,
  onOpenDirect,
  pictures,
}: ReplyBodyProps) {
  // The texts are drawn again in a new language; the answer itself is not parsed again.
  const language = useLanguageRevision();
  const texts = useMemo(replyTexts, [language]);
  return (
    <div className="thread-bubble">
      <RichReply
        spans={spans}
        images={images}
        verifiedSources={verifiedSources}
        onOpenDirect={onOpenDirect}
        texts={texts}
        pictures={pictures}
      />
    </div>
  );
});

export type StreamingBodyProps = {
  source: StreamedText;
  mode: StreamMode;
  images: boolean;
  onOpenDirect?: () => void;
  // Told after every draw, for what follows the answer's size (the thread's scroll).
  onDrawn?: () => void;
  options?: PacedReplyOptions;
  pictures?: ReplyPictures;
};

// Mounted for one streamed answer: the mode it starts with holds until it is committed. The
// text so far is taken from `source` at most once per frame, and drawing it is this answer's
// own update: the screen around it is not drawn again. Its blocks are drawn in place
// (open_blocks.ts); React commits only when a block that it alone draws comes (streaming_blocks.ts).
export function StreamingBody({ source, mode, images, onOpenDirect, onDrawn, options, pictures }: StreamingBodyProps) {
  // The texts are drawn again in a new language; the answer itself is not parsed again.
  const language = useLanguageRevision();
  const texts = useMemo(replyTexts, [language]);
  const [groups, setGroups] = useState<readonly Block[][]>([]);
  const rich = useRef<HTMLDivElement>(null);
  const open = useRef<OpenBlocks | null>(null);
  open.current ??= new OpenBlocks(texts);
  const tail = useRef<{ blocks: readonly Block[]; first: number }>({ blocks: [], first: 0 });
  const start = useRef({ mode, options });
  const drawn = useRef(onDrawn);
  drawn.current = onDrawn;

  useEffect(() => {
    const blocks = new StreamingBlocks();
    // What React drew for this source; its first draw always commits, so that nothing of an
    // earlier source stays.
    let committed: readonly Block[][] | undefined;
    let undrawn = false;
    // Drawn at once inside the frame, so that the frame paints it and the pause after a draw
    // is measured on the draw's real cost.
    const draw = (runs: DisplayRun[]) => {
      const split = blocks.update(runs);
      if (!committed || !sameGroups(split.groups, committed)) {
        committed = split.groups;
        // React adds its blocks at the end of the answer's element: the open ones step aside.
        open.current!.detach();
        flushSync(() => setGroups(split.groups));
        open.current!.attach();
      }
      const first = split.groups.reduce((sum, group) => sum + group.length, 0);
      tail.current = { blocks: split.tail, first };
      // A split not drawn leaves the drawn blocks behind it: the next draw looks at them all.
      if (rich.current) open.current!.draw(rich.current, split.tail, first, undrawn ? 0 : split.tailKept);
      undrawn = !rich.current;
      drawn.current?.();
    };
    const { mode: startMode, options: startOptions } = start.current;
    const streamed = new PacedReply(startMode, draw, startOptions);
    const take = () => source.take();
    const unlisten = source.listen(() => streamed.offerLater(take));
    return () => {
      unlisten();
      streamed.close();
    };
  }, [source]);

  // A new language: the blocks drawn in place take its texts at once.
  useEffect(() => {
    const drawer = open.current!;
    drawer.retitle(texts);
    if (rich.current) drawer.draw(rich.current, tail.current.blocks, tail.current.first);
  }, [texts]);

  return (
    <div className="thread-bubble">
      <StreamingRich
        groups={groups}
        images={images}
        onOpenDirect={onOpenDirect}
        texts={texts}
        pictures={pictures}
        richRef={rich}
      />
    </div>
  );
}
