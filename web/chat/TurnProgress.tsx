// The running turn's progress in the thread: the phase line with its caption and second line,
// or, while a picture is expected, the picture wait with its clock and Cancel. What ends a
// picture wait is announced to assistive technology.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import { progressNote } from './context';
import type { TurnProgress as Progress } from './screen_view';
import {
  phaseLabelKey,
  phaseSecondLineKey,
  pictureClock,
  pictureMinutes,
  pictureWaitLineKey,
  waitingBubbleMs,
  type PictureKind,
} from './progress';

// Draws again every `everyMs` while `active`, so that elapsed times move on.
function useTicking(active: boolean, everyMs: number): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!active) return undefined;
    const timer = setInterval(() => setTick((t) => t + 1), everyMs);
    return () => clearInterval(timer);
  }, [active, everyMs]);
}

// The service's captions are shown as they come; the device's own note is in the catalogue.
const captionText = (caption: string) => (caption === progressNote ? translate('progress.compressing') : caption);

function PhaseLine({ progress, now }: { progress: Progress; now: () => number }) {
  useTicking(true, 250);
  const at = now();
  if (at - progress.startedAt < waitingBubbleMs) return null;
  const more = phaseSecondLineKey(progress.phase, at - progress.since);
  return (
    <div className="thread-phase" role="status" data-role="progress">
      <p className="thread-phase-label">{translate(phaseLabelKey(progress.phase))}</p>
      {progress.caption && <p className="thread-phase-caption small">{captionText(progress.caption)}</p>}
      {more && <p className="thread-phase-more small">{translate(more)}</p>}
    </div>
  );
}

function PictureWait({
  wait,
  now,
  onCancel,
}: {
  wait: { kind: PictureKind; since: number };
  now: () => number;
  onCancel: () => void;
}) {
  useTicking(true, 1000);
  const elapsed = Math.max(0, now() - wait.since);
  const clock = pictureClock(elapsed);
  const minutes = pictureMinutes(elapsed);
  return (
    <div className="thread-phase picture-wait" data-role="picture-wait">
      <p className="thread-phase-label" aria-live="polite">
        {translate(pictureWaitLineKey(wait.kind, elapsed))}
      </p>
      <div className="picture-wait-row">
        {clock && (
          <span className="picture-wait-clock small" aria-hidden="true">
            {clock}
          </span>
        )}
        <button type="button" className="ghost" aria-label={translate('picture.wait.cancelA11y')} onClick={onCancel}>
          {translate('common.cancel')}
        </button>
      </div>
      {/* Each new full minute is said once; the clock itself is not read out. */}
      <p className="visually-hidden" role="status">
        {minutes > 0 ? translate('picture.wait.minutes', { count: minutes }) : ''}
      </p>
    </div>
  );
}

export function TurnProgress({
  busy,
  streaming,
  progress,
  pictureWait,
  announcement,
  now,
  onCancelPicture,
}: {
  busy: boolean;
  streaming: boolean;
  progress: Progress | undefined;
  pictureWait: { kind: PictureKind; since: number } | undefined;
  announcement: string | undefined;
  now: () => number;
  onCancelPicture: () => void;
}) {
  return (
    <>
      {busy && pictureWait && <PictureWait wait={pictureWait} now={now} onCancel={onCancelPicture} />}
      {busy && !pictureWait && !streaming && progress && <PhaseLine progress={progress} now={now} />}
      <p className="visually-hidden" role="status" data-role="announcement">
        {announcement ? translate(announcement) : ''}
      </p>
    </>
  );
}
