// The camelCase chat request and the JSON body it becomes. Key order and the condition of
// every key are part of what the service expects, so the body is built key by key.
import { isProjectField, isVoiceField, type ProjectField, type VoiceField } from './field_registry';
import { clientTimezone } from '../i18n/index';
import type { ChatCallbacks, ChatImage, EventReaders, PrivacyMode, WireMessage } from './chat_types';

export type ChatRequest = ChatCallbacks &
  EventReaders & {
    model: string;
    messages: WireMessage[];
    persona?: string;
    thinking?: boolean;
    answerEffort?: string;
    naturalWriting?: string;
    voice?: VoiceField;
    project?: ProjectField;
    privacyMode?: PrivacyMode;
    kloakWebSearch?: boolean;
    researchProvider?: string;
    image?: ChatImage;
    extraImages?: ChatImage[];
    candidateImage?: ChatImage;
    memoryBrief?: string;
    documentTask?: string;
    jobId?: string;
    jobToken?: string;
    sourceManifest?: { sourceId: string; placeholderLabels: string[] };
    // Keys a feature adds to the body as they stand, after the device's own; none replaces a
    // key of the request, and a document task carries none.
    bodyFields?: Readonly<Record<string, unknown>>;
    signal?: AbortSignal;
  };

export type BodyOptions = {
  replyLocale?: string;
  // The device's formatting defaults; tests and callers may pin them.
  timeZone?: string;
  formattingLocale?: string;
};

export function deviceFormattingLocale(): string | undefined {
  try {
    return new Intl.DateTimeFormat().resolvedOptions().locale;
  } catch {
    return undefined;
  }
}

export function clientRegion(locale: string | undefined): string | undefined {
  if (!locale) return undefined;
  let language = '';
  let region = '';
  try {
    const parsed = new Intl.Locale(locale);
    language = parsed.language.toLowerCase();
    region = parsed.region ?? '';
  } catch {
    return undefined;
  }
  if (!/^[A-Za-z]{2}$/.test(region)) return undefined;
  region = region.toUpperCase();
  if (region === 'US' && language === 'en') return undefined;
  return region;
}

const isSet = (value: unknown): value is string => typeof value === 'string' && value !== '';

export function buildChatBody(request: ChatRequest, options: BodyOptions = {}): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  const open = request.privacyMode === 'open_research';
  const noTask = !isSet(request.documentTask);
  body.model = request.model;
  body.stream = true;
  body.messages = request.messages;
  body.persona = isSet(request.persona) ? request.persona : 'companion';
  body.thinking = request.thinking === true;
  if (isSet(request.answerEffort)) body.answer_effort = request.answerEffort;
  if (isSet(request.naturalWriting) && request.naturalWriting !== 'natural_off')
    body.natural_writing = request.naturalWriting;
  if (request.naturalWriting === 'natural_plain' && noTask && isVoiceField(request.voice)) {
    const voice = request.voice;
    body.voice = voice.profile
      ? { v: 1, profile: voice.profile, excerpts: [...voice.excerpts] }
      : { v: 1, excerpts: [...voice.excerpts] };
  }
  if (noTask && isProjectField(request.project)) body.project = { v: 1, instructions: request.project.instructions };
  body.privacy_mode = request.privacyMode ?? 'protected';
  if (!open && typeof request.kloakWebSearch === 'boolean') body.kloak_web_search = request.kloakWebSearch === true;
  if (isSet(request.researchProvider) && request.researchProvider !== 'orvane_default')
    body.research_provider = request.researchProvider;
  const withImage = open && isSet(request.image?.data);
  if (withImage) {
    body.image_mime = request.image!.mime;
    body.image_b64 = request.image!.data;
    const extra = (request.extraImages ?? []).find((image) => isSet(image?.data));
    if (request.extraImages && request.extraImages.length > 0 && extra)
      body.extra_images = [{ mime: extra.mime, b64: extra.data }];
  }
  if (open && !withImage && isSet(request.candidateImage?.data)) {
    body.candidate_image = { mime: request.candidateImage!.mime, b64: request.candidateImage!.data };
  }
  if (isSet(request.memoryBrief)) body.memory_brief = request.memoryBrief;
  if (isSet(request.documentTask)) body.document_task = request.documentTask;
  if (isSet(request.jobId)) body.job_id = request.jobId;
  if (isSet(request.jobToken)) body.job_token = request.jobToken;
  if (isSet(options.replyLocale)) body.reply_locale = options.replyLocale;
  const zone = options.timeZone ?? clientTimezone();
  if (typeof zone === 'string' && zone.length >= 1 && zone.length <= 64) body.client_timezone = zone;
  const region = clientRegion(options.formattingLocale ?? deviceFormattingLocale());
  if (region) body.client_region = region;
  if (noTask)
    for (const [key, value] of Object.entries(request.bodyFields ?? {})) if (!(key in body)) body[key] = value;
  if (request.sourceManifest) {
    body.source_manifest = {
      source_id: request.sourceManifest.sourceId,
      placeholder_labels: request.sourceManifest.placeholderLabels,
    };
  }
  return body;
}
