// A coach callout: a spotlight on one element of the screen and a card with a hint beside it.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { translate } from '../i18n/index';
import { CARD_INSET, cardTop, spotlightHole, type Hole } from './callout_geometry';
import { TutorialExample } from './TutorialModal';
import { DialogFrame } from '../widgets/DialogFrame';
import { DialogActions } from '../widgets/DialogActions';

export type CalloutPreview = 'mode' | 'model' | 'effort' | 'terms';

export interface CoachCalloutProps {
  anchorId: string;
  title: string;
  body: string;
  cta: string;
  skip?: string;
  secondaryCta?: string;
  preview?: CalloutPreview;
  onDismiss: () => void;
  onSkip?: () => void;
  onCta?: () => void;
  onSecondaryCta?: () => void;
}

const MEASURE_AGAIN_MS = [50, 200, 450];
const PHASES: Record<CalloutPreview, readonly string[]> = {
  mode: ['protected', 'open_research'],
  model: ['orvane', 'gemini'],
  effort: ['auto', 'quick', 'thorough'],
  terms: ['terms'],
};

function measure(anchorId: string, preview: CalloutPreview | undefined, chip: string | undefined): Hole | null {
  const anchor = globalThis.document.getElementById(anchorId);
  if (!anchor) return null;
  const box = anchor.getBoundingClientRect();
  return spotlightHole({ left: box.left, top: box.top, width: box.width, height: box.height }, preview, chip);
}

function Preview({ kind, phase }: { kind: CalloutPreview; phase: string }) {
  if (kind === 'terms') return <TutorialExample />;
  const items: Record<Exclude<CalloutPreview, 'terms'>, [string, string][]> = {
    mode: [
      ['protected', 'Kloak Chat'],
      ['open_research', 'Direct Chat'],
    ],
    model: [
      ['orvane', 'Orvane'],
      ['gpt', 'GPT'],
      ['gemini', 'Gemini'],
      ['grok', 'Grok'],
    ],
    effort: [
      ['auto', translate('effort.auto')],
      ['quick', translate('effort.quick')],
      ['thorough', translate('effort.thorough')],
    ],
  };
  return (
    <div className="seg coach-preview" aria-hidden="true">
      {items[kind].map(([id, label]) => (
        <span key={id} className={`seg-item${id === phase ? ' on' : ''}`}>
          {label}
        </span>
      ))}
    </div>
  );
}

export function CoachCallout(props: CoachCalloutProps) {
  const { anchorId, preview } = props;
  const [phaseIndex, setPhaseIndex] = useState(0);
  const phases = preview ? PHASES[preview] : [];
  const phase = phases[phaseIndex] ?? '';
  const [hole, setHole] = useState<Hole | null>(null);
  const [viewport, setViewport] = useState(() => globalThis.innerHeight || 0);
  const [cardHeight, setCardHeight] = useState<number | null>(null);
  const card = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const update = () => {
      setHole(measure(anchorId, preview, phase));
      setViewport(globalThis.innerHeight || 0);
    };
    update();
    const timers = MEASURE_AGAIN_MS.map((ms) => setTimeout(update, ms));
    const visual = globalThis.visualViewport;
    globalThis.addEventListener('resize', update);
    globalThis.addEventListener('scroll', update, true);
    visual?.addEventListener('resize', update);
    visual?.addEventListener('scroll', update);
    return () => {
      timers.forEach(clearTimeout);
      globalThis.removeEventListener('resize', update);
      globalThis.removeEventListener('scroll', update, true);
      visual?.removeEventListener('resize', update);
      visual?.removeEventListener('scroll', update);
    };
  }, [anchorId, preview, phase]);

  // Measured after every render; an unchanged height sets nothing, so no render follows.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const height = card.current?.getBoundingClientRect().height;
    if (height) setCardHeight(height);
  });

  // The effort preview moves its highlight by itself.
  useEffect(() => {
    if (preview !== 'effort') return undefined;
    const timer = setInterval(() => setPhaseIndex((i) => (i + 1) % PHASES.effort.length), 1400);
    return () => clearInterval(timer);
  }, [preview]);

  const main = () => {
    if (preview && preview !== 'effort' && phaseIndex < phases.length - 1) {
      setPhaseIndex(phaseIndex + 1);
      return;
    }
    (props.onCta ?? props.onDismiss)();
  };

  const top = cardTop(hole, cardHeight, viewport, preview);
  return (
    <div className="coach-layer">
      <button
        type="button"
        className="coach-scrim"
        aria-label={translate('onboarding.coach.dismiss')}
        tabIndex={-1}
        disabled={!!preview}
        onClick={preview ? undefined : props.onDismiss}
      />
      {hole ? (
        <div
          className="coach-hole"
          style={{ left: hole.left, top: hole.top, width: hole.width, height: hole.height, borderRadius: hole.radius }}
        />
      ) : null}
      <DialogFrame
        frameRef={card}
        className="coach-card"
        labelledBy="coach-title"
        modal={false}
        style={{ top, left: CARD_INSET, right: CARD_INSET }}
        onEscape={preview ? undefined : props.onDismiss}
      >
        {props.skip ? (
          <button type="button" className="link-btn coach-skip" onClick={props.onSkip}>
            {props.skip}
          </button>
        ) : null}
        <h2 id="coach-title" className="or-title">
          {props.title}
        </h2>
        {preview ? <Preview kind={preview} phase={phase} /> : <p className="or-body">{props.body}</p>}
        <DialogActions
          cancel={props.secondaryCta ? { label: props.secondaryCta, onClick: props.onSecondaryCta } : undefined}
          confirm={{ label: props.cta, tone: 'primary', autoFocus: true, onClick: main }}
        />
      </DialogFrame>
    </div>
  );
}
