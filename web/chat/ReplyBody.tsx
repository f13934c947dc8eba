// The one place an answer's text is drawn in the thread: a committed answer from its runs, and
// the answer being streamed, paced and drawn at most once per frame while it grows.
import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { translate, useLanguageRevision } from '../i18n/index';
import type { DisplayRun } from './display_runs';
import type { SourceLink } from './chat_types';
import type { StreamMode } from './render/index';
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
  text: string;
  mode: StreamMode;
  images: boolean;
  onOpenDirect?: () => void;
  options?: PacedReplyOptions;
  pictures?: ReplyPictures;
};

// Mounted for one streamed answer: the mode it starts with holds until it is committed.
export function StreamingBody({ text, mode, images, onOpenDirect, options, pictures }: StreamingBodyProps) {
  // The texts are drawn again in a new language; the answer itself is not parsed again.
  const language = useLanguageRevision();
  const texts = useMemo(replyTexts, [language]);
  const [spans, setSpans] = useState<readonly DisplayRun[]>([]);
  const reply = useRef<PacedReply | null>(null);
  const start = useRef({ mode, options });

  useEffect(() => {
    // Drawn at once inside the frame, so that the frame paints it and the pause after a draw
    // is measured on the draw's real cost.
    const draw = (runs: DisplayRun[]) => flushSync(() => setSpans(runs));
    const streamed = new PacedReply(start.current.mode, draw, start.current.options);
    reply.current = streamed;
    return () => {
      streamed.close();
      reply.current = null;
    };
  }, []);

  useEffect(() => {
    reply.current?.offer(text);
  }, [text]);

  return (
    <div className="thread-bubble">
      <RichReply spans={spans} images={images} writing onOpenDirect={onOpenDirect} texts={texts} pictures={pictures} />
    </div>
  );
}
