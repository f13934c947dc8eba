// The kept chat an imported conversation becomes: Direct as written (card, bank and ID numbers
// removed unless kept), or Kloak masked message by message. A Kloak message that cannot be
// masked fails the whole conversation: nothing of it is written in clear.
import { buildChatRecord, type ChatRecord } from '../chat/chat_records';
import { deriveDisplayHistory, type ChatMessage } from '../chat/thread';
import {
  PlaceholderVault,
  Scrubber,
  defaultViewSettings,
  entityTypes,
  isEntityType,
  type EntityType,
  type NameDetector,
  type ViewSettings,
} from '../kloak/index';
import { cutAtCodePoint } from '../lib/code_points';
import type { ImportedConversation } from './import_conversations';
import { removeHardIds } from './import_hard_ids';
import type { Placement } from './import_place';

export type KloakImportConfig = {
  terms?: readonly string[];
  automaticDetection?: boolean;
  viewMode?: 'protected' | 'restored';
  extraNonRehydratable?: readonly string[];
};

export type Masker = {
  scrubber: Scrubber;
  settings: ViewSettings;
  detector: NameDetector | undefined;
};

export function makeMasker(config: KloakImportConfig, detector: NameDetector | undefined): Masker {
  const extra = (config.extraNonRehydratable ?? []).filter(isEntityType) as EntityType[];
  return {
    scrubber: new Scrubber({ customTerms: [...(config.terms ?? [])], automaticDetection: config.automaticDetection }),
    settings: {
      viewMode: config.viewMode === 'restored' ? 'restored' : 'protected',
      extraNonRehydratable: new Set(extra.filter((t) => entityTypes.includes(t))),
    },
    detector,
  };
}

export type RecordOptions = {
  mode: 'direct' | 'kloak';
  hardIds: 'remove' | 'keep';
  batchId: string;
  now: string;
  masker?: Masker;
};

export type BuiltRecord = { record: ChatRecord; removedHardIds: number } | { failed: 'fail_closed' | 'invalid' };

const PRIOR_MESSAGES = 4;

async function maskedThread(conversation: ImportedConversation, id: string, masker: Masker) {
  const vault = new PlaceholderVault(id);
  const wire: ChatMessage[] = [];
  const options = (role: ChatMessage['role']) => ({
    acceptProposals: 'all' as const,
    assistantIngest: role === 'assistant',
    priorText: wire
      .slice(-PRIOR_MESSAGES)
      .map((m) => m.content)
      .join('\n\n'),
  });
  for (const message of conversation.messages) {
    const sealed = await masker.scrubber.scrubWithDetector(
      message.content,
      vault,
      masker.settings,
      masker.detector,
      options(message.role),
    );
    wire.push({ role: message.role, content: sealed.scrubbed });
  }
  return { vault, wire };
}

export async function buildImportRecord(
  conversation: ImportedConversation,
  placement: Exclude<Placement, { kind: 'already' }>,
  options: RecordOptions,
): Promise<BuiltRecord> {
  const source = {
    from: conversation.provider,
    id: cutAtCodePoint(conversation.sourceId, 200),
    updatedAt: conversation.updatedAt,
    ...(conversation.project ? { project: conversation.project } : {}),
  };
  const common = {
    id: placement.id,
    createdAt: conversation.createdAt,
    updatedAt: options.now,
    lastMessageAt: conversation.updatedAt,
    source,
    importBatch: options.batchId,
    localOnly: true,
    kind: 'chat' as const,
  };
  if (options.mode === 'kloak' && options.masker) {
    const masker = options.masker;
    try {
      const { vault, wire } = await maskedThread(conversation, placement.id, masker);
      const title = await masker.scrubber.scrubWithDetector(placement.title, vault, masker.settings, masker.detector, {
        acceptProposals: 'all',
      });
      const displayHistory = deriveDisplayHistory(wire, masker.settings, vault);
      const record = buildChatRecord({
        ...common,
        title: title.scrubbed,
        vault,
        settings: masker.settings,
        state: { wireHistory: wire, displayHistory },
        conversationMode: 'protected',
      });
      return record ? { record, removedHardIds: 0 } : { failed: 'invalid' };
    } catch {
      return { failed: 'fail_closed' };
    }
  }
  let removedHardIds = 0;
  const messages = conversation.messages.map((m): ChatMessage => {
    if (options.hardIds !== 'remove') return { role: m.role, content: m.content };
    const cleaned = removeHardIds(m.content);
    removedHardIds += cleaned.removed;
    return { role: m.role, content: cleaned.text };
  });
  const record = buildChatRecord({
    ...common,
    title: placement.title,
    vault: new PlaceholderVault(placement.id),
    settings: defaultViewSettings,
    state: { wireHistory: messages, displayHistory: messages.map((m) => ({ ...m })) },
    conversationMode: 'open_research',
  });
  return record ? { record, removedHardIds } : { failed: 'invalid' };
}
