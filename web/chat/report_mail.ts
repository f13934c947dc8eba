// The problem report: a mail to support with facts about the app and nothing from the chat.
// Its wording is fixed English, since support reads it.
import { OPERATOR } from '../shell/config';

export type ReportKind = 'reply' | 'picture' | 'contact';

export const SUPPORT_EMAIL = OPERATOR.supportEmail;

const subjects: Record<ReportKind, string> = {
  reply: 'Orvane: problem with a reply',
  picture: 'Orvane: problem with a picture',
  contact: 'Orvane support',
};

const notes: Record<ReportKind, string> = {
  reply:
    'Orvane does not keep your chats, so we cannot see this reply. If you want us to see it, paste the text into this message yourself.',
  picture:
    'Orvane does not keep your pictures, so we cannot see this one. If you want us to see it, attach it to this message yourself.',
  contact:
    'Orvane does not keep your chats or pictures, so we cannot see them. If you want us to see something, paste the text or attach the picture yourself.',
};

const about: Record<ReportKind, string> = { reply: 'a reply', picture: 'a picture', contact: 'support' };

const two = (n: number) => String(n).padStart(2, '0');

function utcMinute(time: Date): string {
  return `${time.getUTCFullYear()}-${two(time.getUTCMonth() + 1)}-${two(time.getUTCDate())} ${two(time.getUTCHours())}:${two(time.getUTCMinutes())}`;
}

// Only the characters a build id is made of; anything else never reaches the mail.
const cleanBuildId = (id: string): string => id.replace(/[^A-Za-z0-9._+-]/g, '').slice(0, 24);

export function reportBody(kind: ReportKind, reference: string | undefined, buildId: string, now: Date): string {
  const lines = [
    'What went wrong? Write it here:',
    '',
    '',
    notes[kind],
    '',
    'These details help us find the problem. They contain nothing from your chat:',
    `About: ${about[kind]}`,
    `App: ${cleanBuildId(buildId)}`,
    'Platform: Web',
    `Time: ${utcMinute(now)} UTC`,
  ];
  if (reference && /^[0-9a-f]{8}$/.test(reference)) lines.push(`Reference: ${reference}`);
  return lines.join('\r\n');
}

export function reportMailUrl(
  kind: ReportKind,
  reference: string | undefined,
  context: { buildId: string; now: Date; address?: string },
): string {
  const subject = encodeURIComponent(subjects[kind]);
  const body = encodeURIComponent(reportBody(kind, reference, context.buildId, context.now));
  return `mailto:${context.address ?? SUPPORT_EMAIL}?subject=${subject}&body=${body}`;
}
