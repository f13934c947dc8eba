// The project instructions that go with a turn: the open chat's project, of the chat's own
// mode, sealed like any other outgoing text so the gates can check them.
import type { NameDetector, PlaceholderVault, SealedPayload, ViewSettings } from '../kloak/index';
import { projectInstructionLimit as projectInstructionCap } from './context';
import type { ConversationMode } from './record';
import type { TurnScrubber } from './thread';

export type TurnProject = { mode: ConversationMode; instructions: string };
export type NotSentReason = 'mode' | 'over_cap' | 'not_sealed';
export type ProjectForTurn =
  | { status: 'none' }
  | { status: 'not_sent'; reason: NotSentReason }
  | { status: 'sealed'; project: { instructions: SealedPayload; cap: number } };

export function projectInstructionsPlan(
  project: TurnProject | undefined,
  chatMode: ConversationMode,
): { status: 'none' } | { status: 'not_sent'; reason: NotSentReason } | { status: 'seal'; text: string } {
  const text = typeof project?.instructions === 'string' ? project.instructions : '';
  if (!project || !text.trim()) return { status: 'none' };
  if (project.mode !== chatMode) return { status: 'not_sent', reason: 'mode' };
  if (text.length > projectInstructionCap) return { status: 'not_sent', reason: 'over_cap' };
  return { status: 'seal', text };
}

// Kloak Chat seals with the name finder and fails closed; Direct Chat sends as written and
// only counts what it finds, so it never refuses.
export async function projectForTurn(
  project: TurnProject | undefined,
  chatMode: ConversationMode,
  scrubber: TurnScrubber,
  vault: PlaceholderVault,
  settings: ViewSettings,
  nameFinder: NameDetector | undefined,
): Promise<ProjectForTurn> {
  const plan = projectInstructionsPlan(project, chatMode);
  if (plan.status !== 'seal') return plan;
  const kloak = chatMode === 'protected';
  try {
    const instructions = await scrubber.scrubWithDetector(plan.text, vault, settings, kloak ? nameFinder : undefined, {
      acceptProposals: 'all',
      failClosed: kloak,
    });
    return { status: 'sealed', project: { instructions, cap: projectInstructionCap } };
  } catch {
    return { status: 'not_sent', reason: 'not_sealed' };
  }
}
