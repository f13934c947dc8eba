// The records that the chat call, its event stream and the turn builders share. A leaf module:
// it imports nothing of the chat engine, so every chat module can use it without a cycle.
import type { EgressReport } from '../kloak/index';

export type ChatImage = { mime: string; data: string };
export type PrivacyMode = 'protected' | 'open_research';
export type ChatRole = 'user' | 'assistant' | 'system';
export type WireMessage = { role: ChatRole; content: string };
export type StatusPhase = 'thinking' | 'searching' | 'forming';

export type SourceLink = { title: string; url: string; kind?: 'primary' | 'photo' };
export type WebImage = { original: string; thumbnail: string; source?: string; link?: string };
export type WritingHint = { shape: 'prose' | 'list'; client: boolean; locale: string | null };

// A reminder offer carried by a done event, as reminder planning reads it.
export type ReminderOffer = Readonly<Record<string, unknown>>;

export type ChatDone = {
  contextClipped: boolean;
  replyClipped: boolean;
  forkOk?: true;
  scheduleOffer?: ReminderOffer;
  egress?: EgressReport;
};

export type ChatCallbacks = {
  onStatus?: (phase: StatusPhase, caption?: string) => void;
  onPicture?: (kind: 'picture' | 'question') => void;
  onWriting?: (hint: WritingHint) => void;
  onSources?: (list: SourceLink[]) => void;
  onImages?: (list: WebImage[]) => void;
  onDone?: (done: ChatDone) => void;
};

// Readers the event stream borrows from other parts of the application. Without one, the
// field it reads is left out of the done summary.
export type EventReaders = {
  readScheduleOffer?: (value: unknown) => ReminderOffer | undefined;
};
