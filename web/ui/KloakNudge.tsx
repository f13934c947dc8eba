// The one-time suggestion of Kloak Chat to a user of Direct Chat, anchored at the mode pill.
import { translate } from '../i18n/index';
import { CoachCallout } from './CoachCallout';

export interface KloakNudgeProps {
  /** Skip or a click beside the card: the nudge is marked shown. */
  onNotNow: () => void;
  /** The main button: marked shown, and a Kloak Chat starts. */
  onSwitch: () => void;
}

export function KloakNudge({ onNotNow, onSwitch }: KloakNudgeProps) {
  return (
    <CoachCallout
      anchorId="mode-pill"
      title={translate('nudge.protected.title')}
      body={translate('nudge.protected.body')}
      cta={translate('nudge.protected.cta')}
      skip={translate('notify.notNow')}
      onDismiss={onNotNow}
      onSkip={onNotNow}
      onCta={onSwitch}
    />
  );
}

export interface NudgeConditions {
  due: boolean;
  gatesCleared: boolean;
  ready: boolean;
  onboardingDone: boolean;
  overlayOpen: boolean;
  mode: 'protected' | 'open_research';
  threadEmpty: boolean;
  draftEmpty: boolean;
  sending: boolean;
}

/** The nudge shows only on an empty, idle Direct Chat with nothing else over the screen. */
export function showNudge(c: NudgeConditions): boolean {
  return (
    c.due &&
    c.gatesCleared &&
    c.ready &&
    c.onboardingDone &&
    !c.overlayOpen &&
    c.mode === 'open_research' &&
    c.threadEmpty &&
    c.draftEmpty &&
    !c.sending
  );
}
