// The two send gates. Every /v1/chat call passes one of them: the Kloak gate sends only what
// the masking engine sealed, the Direct gate only for the conversation's live grant.
import {
  GateRejectedError,
  isSealedPayload,
  rawTextOf,
  requireSealedPayload,
  type PlaceholderMapping,
  type PlaceholderVault,
  type SealedPayload,
  buildReceipt,
  type ReceiptEnvelope,
} from '../kloak/index';
import { makeProjectField, makeVoiceField, type VoiceProfile } from './field_registry';
import { isLiveGrant } from './grants';
import { buildSourceManifest, type SourceManifest } from './source_manifest';
import { splitMemoryBrief } from './context';
import { cleanReplyForWire, stripInlinePhotos } from './reply_text';
import { maskAllOriginals } from './thread';
import { ChatTransport, type FetchLike, type TransportOptions } from './transport';
import { withReceipt } from './receipt_wrapper';
import type { ChatRequest } from './request';
import type { ChatCallbacks, ChatImage, EventReaders, WireMessage } from './chat_types';

export type GateVoice = { profile?: VoiceProfile; excerpts: unknown[] };
export type GateProject = { instructions: unknown; cap?: number };

export type GateInput = ChatCallbacks &
  EventReaders & {
    result: unknown;
    wireHistory: readonly WireMessage[];
    model: string;
    persona?: string;
    thinking?: boolean;
    answerEffort?: string;
    naturalWriting?: string;
    voice?: unknown;
    project?: unknown;
    vault?: PlaceholderVault;
    signal?: AbortSignal;
    documentTask?: string;
    jobId?: string;
    jobToken?: string;
    sourceManifest?: SourceManifest;
    researchProvider?: string;
    bodyFields?: Readonly<Record<string, unknown>>;
  };

// What a turn adds to the gate input beside the sealed turn, its history and the session's own
// fields; each gate reads the fields it sends.
export type TurnFields = ChatCallbacks &
  EventReaders & {
    thinking?: boolean;
    answerEffort?: string;
    signal?: AbortSignal;
    voice?: GateVoice;
    project?: GateProject;
    image?: ChatImage;
    extraImages?: ChatImage[];
    candidateImage?: ChatImage;
    // A feature's own keys of the body. They leave as they stand, past the sealed turn, so in
    // Kloak Chat the feature masks them itself.
    bodyFields?: Readonly<Record<string, unknown>>;
  };

export type KloakGateInput = GateInput & { webSearch?: boolean };
export type DirectGateInput = GateInput & {
  conversationId: string;
  grant: unknown;
  image?: ChatImage;
  extraImages?: ChatImage[];
  candidateImage?: ChatImage;
  savedNotes?: number;
};

const voiceRejected = 'Dispatch gate rejected input: a voice excerpt is not a sealed scrub result.';
const projectRejected = 'Dispatch gate rejected input: project instructions are not a sealed scrub result.';
const noGrant = 'Dispatch gate rejected input: no Direct Chat grant for this conversation.';
const otherVault = 'Dispatch gate rejected input: vault belongs to another conversation.';
export const projectInstructionCap = 8000;

function checkedVoice(voice: unknown): { profile?: VoiceProfile; excerpts: SealedPayload[] } | undefined {
  if (voice === undefined || voice === null) return undefined;
  const excerpts = (voice as GateVoice)?.excerpts;
  if (typeof voice !== 'object' || !Array.isArray(excerpts)) throw new GateRejectedError(voiceRejected);
  for (const excerpt of excerpts)
    if (typeof excerpt === 'string' || !isSealedPayload(excerpt)) throw new GateRejectedError(voiceRejected);
  return { profile: (voice as GateVoice).profile, excerpts: excerpts as SealedPayload[] };
}

function checkedProject(project: unknown): { instructions: SealedPayload; cap: number } | undefined {
  if (project === undefined || project === null) return undefined;
  if (typeof project !== 'object') throw new GateRejectedError(projectRejected);
  const { instructions, cap } = project as GateProject;
  if (typeof instructions === 'string' || !isSealedPayload(instructions)) throw new GateRejectedError(projectRejected);
  return { instructions, cap: typeof cap === 'number' && cap > 0 ? cap : projectInstructionCap };
}

// A payload whose mappings disagree with the conversation's store belongs to another chat.
function agreesWithStore(payload: SealedPayload, vault: PlaceholderVault | undefined): boolean {
  return payload.mappings.every((m) => vault?.getByPlaceholder(m.placeholder)?.original === m.original);
}

const isOutside = (provider: string | undefined) =>
  typeof provider === 'string' && provider !== '' && provider !== 'orvane_default';

function earlierMessages(wire: readonly WireMessage[]): WireMessage[] {
  return wire.length > 0 && wire[wire.length - 1].role === 'user' ? wire.slice(0, -1) : [...wire];
}

function withCallbacks(request: ChatRequest, input: ChatCallbacks, names: (keyof ChatCallbacks)[]): ChatRequest {
  for (const name of names) if (input[name]) (request as Record<string, unknown>)[name] = input[name];
  return request;
}

function common(request: ChatRequest, input: GateInput): ChatRequest {
  if (input.signal) request.signal = input.signal;
  if (input.readScheduleOffer) request.readScheduleOffer = input.readScheduleOffer;
  if (input.persona !== undefined) request.persona = input.persona;
  if (input.thinking !== undefined) request.thinking = input.thinking;
  if (input.answerEffort !== undefined) request.answerEffort = input.answerEffort;
  if (input.naturalWriting !== undefined) request.naturalWriting = input.naturalWriting;
  if (input.bodyFields) request.bodyFields = input.bodyFields;
  return request;
}

export class KloakGate {
  constructor(
    private readonly transport: ChatTransport,
    private readonly onReceipt?: (e: ReceiptEnvelope) => void,
  ) {}

  // The reference of this gate's last reply, taken once.
  takeReplyReference(): string | undefined {
    return this.transport.takeReplyReference();
  }

  async *sendChat(input: KloakGateInput): AsyncGenerator<string> {
    const result = requireSealedPayload(input.result);
    const voice = checkedVoice(input.voice);
    const project = checkedProject(input.project);
    const vault = input.vault;
    // Every mapping the conversation holds masks what goes out, the brief included: a term
    // protected later, or a name a reply spelled in capitals, never leaves in clear.
    const storeMappings: PlaceholderMapping[] = [...(vault?.all() ?? []), ...result.mappings];
    const masked = earlierMessages(input.wireHistory).map((m) => {
      const content = maskAllOriginals(m.content, storeMappings);
      return { role: m.role, content: m.role === 'assistant' ? stripInlinePhotos(content) : content };
    });
    const { memoryBrief, messages } = splitMemoryBrief(masked);
    const outside = isOutside(input.researchProvider);
    const usableExcerpts = (voice?.excerpts ?? []).filter((e) => agreesWithStore(e, vault));
    const allMappings = [...storeMappings, ...usableExcerpts.flatMap((e) => e.mappings)];
    const request: ChatRequest = {
      model: input.model,
      messages: [...messages, { role: 'user', content: result.scrubbed }],
      privacyMode: 'protected',
    };
    if (project && !outside && !input.documentTask && agreesWithStore(project.instructions, vault)) {
      const text = maskAllOriginals(project.instructions.scrubbed, allMappings).trim();
      if (text && text.length <= Math.floor(1.25 * Math.min(project.cap, projectInstructionCap)))
        request.project = makeProjectField(text);
    }
    if (typeof input.webSearch === 'boolean' && !outside) request.kloakWebSearch = input.webSearch;
    if (outside) request.researchProvider = input.researchProvider;
    if (memoryBrief) request.memoryBrief = memoryBrief;
    const manifest = input.sourceManifest ?? (vault ? buildSourceManifest(vault) : undefined);
    if (manifest) request.sourceManifest = manifest;
    if (input.documentTask) request.documentTask = input.documentTask;
    if (input.jobId) request.jobId = input.jobId;
    if (input.jobToken) request.jobToken = input.jobToken;
    common(request, input);
    let voiceSent = 0;
    if (input.naturalWriting === 'natural_plain' && !input.documentTask && !outside && usableExcerpts.length > 0) {
      const excerpts = usableExcerpts.map((e) => maskAllOriginals(e.scrubbed, allMappings));
      request.voice = makeVoiceField(excerpts, voice?.profile);
      voiceSent = excerpts.length;
    }
    withCallbacks(request, input, ['onSources', 'onStatus', 'onDone', 'onWriting']);
    const webSearch = input.webSearch === true && !outside;
    yield* withReceipt((r) => this.transport.stream(r), request, {
      build: (outcome, egress) =>
        buildReceipt(result, {
          mode: 'kloak',
          outcome,
          egress,
          kloakWebSearch: webSearch,
          voiceExcerpts: voiceSent,
          document: Boolean(input.documentTask),
          external: outside,
        }),
      onReceipt: this.onReceipt,
      conversationId: vault?.conversationId,
    });
  }
}

export class DirectGate {
  constructor(
    private readonly transport: ChatTransport,
    private readonly onReceipt?: (e: ReceiptEnvelope) => void,
  ) {}

  // The reference of this gate's last reply, taken once.
  takeReplyReference(): string | undefined {
    return this.transport.takeReplyReference();
  }

  async *send(input: DirectGateInput): AsyncGenerator<string> {
    const conversationId = String(input.conversationId ?? '').trim();
    if (!conversationId) throw new GateRejectedError();
    if (!isLiveGrant(input.grant, conversationId)) throw new GateRejectedError(noGrant);
    if (input.vault && input.vault.conversationId !== conversationId) throw new GateRejectedError(otherVault);
    const result = requireSealedPayload(input.result);
    const voice = checkedVoice(input.voice);
    const project = checkedProject(input.project);
    const outside = isOutside(input.researchProvider);
    const history = earlierMessages(input.wireHistory).map((m) => ({
      role: m.role,
      content: m.role === 'assistant' ? stripInlinePhotos(cleanReplyForWire(m.content)) : m.content,
    }));
    const { memoryBrief, messages } = splitMemoryBrief(history);
    const request: ChatRequest = {
      model: input.model,
      messages: [...messages, { role: 'user', content: rawTextOf(result) }],
      privacyMode: 'open_research',
    };
    if (project && !outside && !input.documentTask && agreesWithStore(project.instructions, input.vault)) {
      const text = rawTextOf(project.instructions).trim();
      if (text && text.length <= Math.min(project.cap, projectInstructionCap)) request.project = makeProjectField(text);
    }
    if (input.jobId) request.jobId = input.jobId;
    if (input.jobToken) request.jobToken = input.jobToken;
    if (outside) request.researchProvider = input.researchProvider;
    let photos = 0;
    if (input.image?.data) {
      request.image = input.image;
      photos = 1;
      if (input.extraImages?.length) {
        request.extraImages = input.extraImages;
        photos += Math.min(1, input.extraImages.filter((i) => i?.data).length);
      }
    } else if (input.candidateImage?.data) {
      request.candidateImage = input.candidateImage;
      photos = 1;
    }
    if (memoryBrief) request.memoryBrief = memoryBrief;
    if (input.sourceManifest) request.sourceManifest = input.sourceManifest;
    if (input.documentTask) request.documentTask = input.documentTask;
    common(request, input);
    let voiceSent = 0;
    const usableExcerpts = (voice?.excerpts ?? []).filter((e) => agreesWithStore(e, input.vault));
    if (input.naturalWriting === 'natural_plain' && !input.documentTask && !outside && usableExcerpts.length > 0) {
      const excerpts = usableExcerpts.map((e) => rawTextOf(e));
      request.voice = makeVoiceField(excerpts, voice?.profile);
      voiceSent = excerpts.length;
    }
    withCallbacks(request, input, ['onSources', 'onStatus', 'onImages', 'onDone', 'onWriting', 'onPicture']);
    yield* withReceipt((r) => this.transport.stream(r), request, {
      build: (outcome, egress) =>
        buildReceipt(result, {
          mode: 'direct',
          outcome,
          egress,
          photos,
          savedNotes: input.savedNotes ?? 0,
          voiceExcerpts: voiceSent,
          document: Boolean(input.documentTask),
          external: outside,
        }),
      onReceipt: this.onReceipt,
      conversationId,
    });
  }
}

export function createKloakGate(
  baseUrl: string,
  fetchImpl: FetchLike,
  authHeaders: () => Record<string, string>,
  options: TransportOptions = {},
): KloakGate {
  return new KloakGate(new ChatTransport(baseUrl, fetchImpl, authHeaders, options), options.onReceipt);
}

export function createDirectGate(
  baseUrl: string,
  fetchImpl: FetchLike,
  authHeaders: () => Record<string, string>,
  options: TransportOptions = {},
): DirectGate {
  return new DirectGate(new ChatTransport(baseUrl, fetchImpl, authHeaders, options), options.onReceipt);
}

export { GateRejectedError };
