// The one place an answer's text is drawn in the thread: a committed answer from its runs, and
// the answer being streamed, taken, paced and drawn at most once per frame while it grows.
import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { translate, useLanguageRevision } from '../i18n/index';
import type { DisplayRun } from './display_runs';
import type { SourceLink } from './chat_types';
import type { StreamedText } from './framed_text';
import { frameDraw, pageClock, type StreamMode } from './render/index';
import { RichReply, type ReplyPictures, type RichReplyTexts } from './RichReply';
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
// own update: the screen around it is not drawn again.
export function StreamingBody({ source, mode, images, onOpenDirect, onDrawn, options, pictures }: StreamingBodyProps) {
  // The texts are drawn again in a new language; the answer itself is not parsed again.
  const language = useLanguageRevision();
  const texts = useMemo(replyTexts, [language]);
  const [spans, setSpans] = useState<readonly DisplayRun[]>([]);
  const start = useRef({ mode, options });
  const drawn = useRef(onDrawn);
  drawn.current = onDrawn;

  useEffect(() => {
    // Drawn at once inside the frame, so that the frame paints it and the pause after a draw
    // is measured on the draw's real cost.
    const draw = (runs: DisplayRun[]) => {
      flushSync(() => setSpans(runs));
      drawn.current?.();
    };
    const { mode: startMode, options: startOptions } = start.current;
    const streamed = new PacedReply(startMode, draw, startOptions);
    const taker = frameDraw<void>(() => {
      const text = source.take();
      if (text !== undefined) streamed.offer(text);
    }, startOptions?.clock ?? pageClock);
    const unlisten = source.listen(() => taker.push());
    return () => {
      unlisten();
      taker.cancel();
      streamed.close();
    };
  }, [source]);

  return (
    <div className="thread-bubble">
      <RichReply spans={spans} images={images} writing onOpenDirect={onOpenDirect} texts={texts} pictures={pictures} />
    </div>
  );
}
