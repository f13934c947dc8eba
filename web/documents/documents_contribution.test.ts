// A send refused for its file opens the file's dialog on the file it is about; every other
// refusal is left to its own answer.
import { describe, expect, it, vi } from 'vitest';
import type { RefusedSend } from '../chat/contributions';
import type { RefusalCode } from '../chat/failure_texts';
import { unwiredPorts } from '../chat/ports';
import { documentsContribution } from './documents_contribution';

const lease = { name: 'lease.txt', text: 'The lease runs for a year.' };
const scan = { name: 'scan.pdf', text: '' };
const photo = { name: 'photo.jpg', text: '', image: { mime: 'image/jpeg', data: 'AAA' } };

function refusedWith(reason: RefusalCode, attachments: RefusedSend['attachments']) {
  const fileRefused = vi.fn();
  const resend = async () => true;
  const refused: RefusedSend = {
    reason,
    conversationId: 'c1',
    mode: 'protected',
    text: 'Read it',
    attachments,
    resend,
  };
  documentsContribution({ ...unwiredPorts.documents, reviewView: () => null, fileRefused }).onRefused!(refused);
  return { fileRefused, resend };
}

describe('the documents contribution hears refused sends', () => {
  it.each([
    ['deep-review', [photo, lease], lease],
    ['too-large', [lease], lease],
    ['scanned', [lease, scan], scan],
  ] as const)('%s opens the file dialog on %#', (reason, attachments, file) => {
    const { fileRefused, resend } = refusedWith(reason, attachments);
    expect(fileRefused).toHaveBeenCalledWith({
      reason,
      draft: 'Read it',
      file,
      mode: 'protected',
      conversationId: 'c1',
      resend,
    });
  });

  it.each([
    ['read-only', [lease]],
    ['exact-lookup', []],
    ['deep-review', [photo]],
  ] as const)('%s leaves the file dialog shut (%#)', (reason, attachments) => {
    expect(refusedWith(reason, attachments).fileRefused).not.toHaveBeenCalled();
  });
});
