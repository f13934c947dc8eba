// The copy button of an answer: copies its plain text and says so for a moment.
import { useEffect, useRef, useState } from 'react';
import type { DisplayRun } from './display_runs';
import { replyPlainText } from './render/index';

export const copiedShowsMs = 1_200;

export type CopyReplyTexts = { copy: string; copied: string };

const clipboardWrite = (text: string) => navigator.clipboard.writeText(text);

export function CopyReplyButton({
  spans,
  texts,
  copy = clipboardWrite,
}: {
  spans: readonly DisplayRun[];
  texts: CopyReplyTexts;
  copy?: (text: string) => Promise<void>;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const onCopy = async () => {
    try {
      await copy(replyPlainText(spans));
    } catch {
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), copiedShowsMs);
  };
  return (
    <button type="button" className="reply-copy" onClick={() => void onCopy()}>
      {copied ? texts.copied : texts.copy}
    </button>
  );
}
