// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import type { ChatThread } from '../chat/chat_store';
import { defaultViewSettings, PlaceholderVault, Scrubber } from '../kloak/index';
import { ChatPlanError, documentJobCall, errorBodyOf, errorForStatus } from '../chat/errors';
import { applyLanguageSetting, translate } from '../i18n/index';
import type { DeepReviewJob } from './deep_job';
import { DeepReviewFlowError } from './deep_review_flow';
import { createDeepReviewController, type ControllerDeps, type FileRefusalInput } from './deep_review_controller';
import { DeepReviewView, offerSizeText } from './DeepReviewView';
import { planDocumentReview } from './review_plan';
import { oneChunkMap } from './testing/review_fixtures';
import { scaled } from '../lib/testing/time';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// Each test's roots are unmounted, so a dialog still fading out ends its timer with its test.
const roots: Root[] = [];
afterEach(() => {
  act(() => roots.splice(0).forEach((root) => root.unmount()));
  document.body.replaceChildren();
});

function render(node: React.ReactNode) {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  roots.push(root);
  act(() => root.render(node));
}
// The title of the dialog shown; one fading out after it closed is not.
const dialogTitled = (role: string) =>
  [...document.querySelectorAll(`[role="${role}"] h2`)].find((h) => !h.closest('.presence.leaving'))?.textContent ??
  null;
const button = (name: RegExp | string) =>
  [...document.querySelectorAll('button')].find((b) =>
    typeof name === 'string' ? b.textContent === name : name.test(b.textContent ?? ''),
  );
const shows = (text: string) => (document.body.textContent ?? '').includes(text);

const secretFile = () => {
  const half = 'The supplier delivers every batch on time. '.repeat(340);
  return `${half}Card 4111 1111 1111 1111, mail ana.silva@example.com.${half}`;
};

function setup(over: Partial<ControllerDeps> = {}) {
  const vaults = new Map<string, PlaceholderVault>();
  const ran: DeepReviewJob[] = [];
  const chats: ChatThread[] = [];
  const notes: string[][] = [];
  const deps: ControllerDeps = {
    async seal(text, mode, id) {
      const vault = vaults.get(id) ?? new PlaceholderVault(id);
      vaults.set(id, vault);
      const scrubber = new Scrubber({ automaticDetection: mode === 'protected' });
      return { sealed: await scrubber.scrubWithDetector(text, vault, defaultViewSettings, undefined), vault };
    },
    grant: () => undefined,
    async run(job) {
      ran.push(job);
      return {
        answer: 'Report',
        job: {
          ...job,
          serverAuthorization: {
            jobId: '0123456789abcdef0123456789abcdef',
            jobToken: 't'.repeat(24),
            expiresAt: 0,
            protocolVersion: 2,
          },
        },
      };
    },
    saveJob: async () => true,
    loadJob: async () => null,
    deleteJob: async () => undefined,
    loadFollowUp: async () => null,
    cancelJob: async () => ({ status: 'cancelled' }),
    answer: async () => 'Answer from the review',
    saveFollowUp: async () => true,
    saveChat: async (thread) => (chats.push(thread), { id: thread.id }),
    settings: () => defaultViewSettings,
    notify: async (title, body) => {
      notes.push([title, body]);
      throw new Error('no notifications here');
    },
    requestNotifyPermission: async () => true,
    texts: { readyTitle: () => 'Your file is ready', readyBody: () => 'Orvane finished reading your file.' },
    ...over,
  };
  return { controller: createDeepReviewController(deps), ran, chats, notes };
}

const input = (text: string, extra: Partial<FileRefusalInput> = {}): FileRefusalInput => ({
  reason: 'deep-review',
  draft: '',
  file: { name: 'Supply_Agreement.txt', text, extracted: { chars: text.length, pages: 1 } },
  mode: 'protected',
  conversationId: 'conv-1',
  ...extra,
});

describe('the review offer', { timeout: scaled(30_000) }, () => {
  it.each([
    [1, 30_000, ' (~30k characters)'],
    [12, 30_000, ' (~12 pages, ~30k characters)'],
    [12, 900, ' (~12 pages)'],
    [1, 900, ''],
  ])('%i pages and %i characters read %j', (pages, chars, text) => {
    expect(offerSizeText(pages, chars)).toBe(text);
  });

  it('a 30,000-character Kloak file: "Read the whole file?", placeholders only, saved as a review chat', async () => {
    const { controller, ran, chats, notes } = setup();
    render(<DeepReviewView controller={controller} conversationId="conv-1" />);
    act(() => controller.fileRefused(input(secretFile())));
    expect(dialogTitled('dialog')).toBe('Read the whole file?');
    await act(async () => {
      button('Read the whole file')!.click();
      for (const end = Date.now() + scaled(10_000); notes.length === 0 && Date.now() < end;)
        await new Promise((r) => setTimeout(r, 10));
    });
    expect(ran).toHaveLength(1);
    const job = ran[0];
    expect(job.payloadText).not.toContain('4111 1111 1111 1111');
    expect(job.payloadText).not.toContain('ana.silva@example.com');
    expect(job.payloadText).toMatch(/\[[A-Z_]+_\d+\]/);
    expect(job.extractedChars).toBe(secretFile().length);
    expect(chats[0]).toMatchObject({
      id: '01234567-89ab-4def-8123-456789abcdef',
      kind: 'deep_review',
      title: 'Supply Agreement',
      unread: true,
    });
    // The notification failed; the review is still ready and carries no file content.
    expect(notes).toEqual([['Your file is ready', 'Orvane finished reading your file.']]);
    expect(shows('Your file is ready · View')).toBe(true);
    expect(button(/View results/)).toBeTruthy();
  });

  it.each([
    [
      'a refusal for size',
      input('x'.repeat(40_000), {
        reason: 'too-large',
        file: { name: 'big.txt', text: 'x'.repeat(40_000), extracted: { chars: 60_000, pages: 20 } },
      }),
    ],
    [
      'an offer whose whole file is over the limit',
      input('x'.repeat(40_000), {
        file: { name: 'big.txt', text: 'x'.repeat(40_000), extracted: { chars: 60_000, pages: 20 } },
      }),
    ],
  ])('%s gives "Choose a shorter section" and no job', async (_name, refused) => {
    const { controller, ran } = setup();
    render(<DeepReviewView controller={controller} />);
    act(() => controller.fileRefused(refused));
    expect(dialogTitled('alertdialog')).toBe('Choose a shorter section');
    expect(shows('This file is about 20 pages and 60k characters. Nothing was processed or charged.')).toBe(true);
    expect(ran).toHaveLength(0);
  });

  it('a scan-like file gives "Not enough readable text" with its page count; OK closes it, no job', async () => {
    const { controller, ran } = setup();
    render(<DeepReviewView controller={controller} conversationId="conv-1" />);
    const scan = Array.from({ length: 12 }, () => 'Page').join('\f');
    act(() => controller.fileRefused(input(scan, { reason: 'scanned', file: { name: 'scan.pdf', text: scan } })));
    expect(dialogTitled('alertdialog')).toBe('Not enough readable text');
    expect(shows('This PDF looks image-heavy or scanned (~12 pages, little extractable text).')).toBe(true);
    expect(shows('Re-export with selectable text, attach a .txt/.docx extract')).toBe(true);
    act(() => button('OK')!.click());
    // It fades out, inert meanwhile.
    expect(document.querySelector('.presence.leaving[inert] [role="alertdialog"]')).not.toBeNull();
    expect(ran).toHaveLength(0);
  });

  it('a failed chat save shows "Not saved to Chats yet" and no card', async () => {
    const { controller } = setup({ saveChat: async () => ({ error: 'write_failed' }) });
    render(<DeepReviewView controller={controller} conversationId="conv-1" />);
    act(() => controller.fileRefused(input('A long file. '.repeat(2000))));
    await act(async () => controller.confirmOffer(false));
    expect(shows('Your file is ready · Not saved to Chats yet')).toBe(true);
    expect(button(/View results/)).toBeUndefined();
  });

  it('a file name over 240 characters and a long ask still make a job within the record rules', async () => {
    const { controller, ran } = setup();
    act(() =>
      controller.fileRefused({
        ...input('A long file. '.repeat(2000)),
        draft: 'Please check ana.silva@example.com '.repeat(200),
        file: { name: `${'n'.repeat(300)}.pdf`, text: 'A long file. '.repeat(2000) },
      }),
    );
    await act(async () => controller.confirmOffer(false));
    expect(ran[0].sourceName?.length).toBe(240);
    expect(ran[0].objective.length).toBeLessThanOrEqual(4_000);
    expect(ran[0].objective).not.toContain('ana.silva@example.com');
  });
});

describe('a job found at start-up', () => {
  const stored = (protocolVersion: 1 | 2, extra: Partial<DeepReviewJob> = {}): DeepReviewJob => ({
    version: 1,
    conversationMode: 'protected',
    conversationId: 'conv-1',
    objective: 'Review',
    createdAt: '2026-03-01T10:00:00.000Z',
    updatedAt: '2026-03-01T10:00:00.000Z',
    plan: { sourceId: 'document-a', pageCount: 1, estimatedTokens: 1, sections: [], chunks: [] },
    serverAuthorization: {
      jobId: '0123456789abcdef0123456789abcdef',
      jobToken: 't'.repeat(24),
      expiresAt: 0,
      protocolVersion,
    },
    ...extra,
  });

  it.each([
    ['protocol 1 is deleted', stored(1), { removed: 1, ran: 0, chats: 0 }],
    [
      'a job without an authorization is deleted',
      stored(2, { serverAuthorization: undefined }),
      { removed: 1, ran: 0, chats: 0 },
    ],
    ['an unfinished protocol-2 job runs again', stored(2), { removed: 0, ran: 1, chats: 1 }],
    [
      'a finished one is saved as its chat without a run',
      stored(2, { answer: 'Report', documentMap: oneChunkMap() }),
      { removed: 0, ran: 0, chats: 1 },
    ],
  ])('%s', async (_name, job, expected) => {
    const { controller, ran, chats } = setup();
    let removed = 0;
    await controller.resumeStored(
      async () => job,
      async () => void (removed += 1),
    );
    expect({ removed, ran: ran.length, chats: chats.length }).toEqual(expected);
  });
});

const MAP = oneChunkMap();
const AUTH = {
  jobId: '0123456789abcdef0123456789abcdef',
  jobToken: 't'.repeat(24),
  expiresAt: 0,
  protocolVersion: 2 as const,
};
const REVIEW_CHAT = '01234567-89ab-4def-8123-456789abcdef';
const contract = () =>
  Array.from({ length: 400 }, (_, i) => `Clause ${i} sets delivery of batch ${i} within thirty days.`).join('\n\n');

// A run that stays open until released, reporting progress as the service would.
function heldRun() {
  let release!: () => void;
  const held = new Promise<void>((r) => (release = r));
  const run: ControllerDeps['run'] = async (job, signal, hooks) => {
    hooks.onStatus('analyzing', { stage: 'mapping', completed: 3, total: 8, updatedAt: '2026-03-01T10:05:00Z' });
    await Promise.race([held, new Promise((r) => signal.addEventListener('abort', r))]);
    return { answer: 'Report of the file', job: { ...job, serverAuthorization: AUTH, documentMap: MAP } };
  };
  return { run, release };
}
const settle = () => act(async () => new Promise((r) => setTimeout(r, 20)));
// Masking the file takes a while on a loaded machine: wait for the run to report.
const running = (controller: { view(): { status: unknown } }) =>
  act(async () => {
    for (const end = Date.now() + scaled(5_000); controller.view().status !== 'analyzing' && Date.now() < end;)
      await new Promise((r) => setTimeout(r, 10));
  });

describe('follow-up questions after a review', { timeout: scaled(30_000) }, () => {
  const finished = async () => {
    const { controller } = setup({
      run: async (job) => ({ answer: 'Report', job: { ...job, serverAuthorization: AUTH, documentMap: MAP } }),
    });
    act(() => controller.fileRefused(input(contract(), { mode: 'protected', conversationId: 'conv-1' })));
    await act(async () => controller.confirmOffer(false));
    return controller;
  };

  it.each([
    ['the asking chat, same mode', 'what does clause 4 say about delivery', 'conv-1', 'protected', true],
    ['the saved review chat', 'what does clause 4 say about delivery', REVIEW_CHAT, 'protected', true],
    ['the other mode', 'what does clause 4 say about delivery', 'conv-1', 'open_research', false],
    ['another chat', 'what does clause 4 say about delivery', 'conv-2', 'protected', false],
    ['a question with a link', 'what does https://example.com say about delivery', 'conv-1', 'protected', false],
  ] as const)('%s: %s → %s', async (_name, question, conversationId, mode, expected) => {
    const controller = await finished();
    expect(controller.isFollowUp(question, conversationId, mode, [])).toBe(expected);
  });

  it('a saved review chat opened later answers from its stored follow-up form', async () => {
    const answered: string[] = [];
    const stored: DeepReviewJob = {
      version: 1 as const,
      conversationMode: 'open_research' as const,
      conversationId: 'conv-9',
      objective: 'Review',
      createdAt: '2026-03-01T10:00:00.000Z',
      updatedAt: '2026-03-01T10:00:00.000Z',
      plan: planDocumentReview({ sourceId: 'document-a', text: contract() }),
      documentMap: MAP,
      serverAuthorization: AUTH,
    };
    const { controller } = setup({
      loadFollowUp: async (id) => (id === REVIEW_CHAT ? stored : null),
      answer: async (job, question) => (answered.push(`${job.conversationId}: ${question}`), 'Thirty days.'),
    });
    expect(controller.isFollowUp('when is batch 7 delivered', REVIEW_CHAT, 'open_research', [])).toBe(false);
    await controller.focus(REVIEW_CHAT);
    expect(controller.isFollowUp('when is batch 7 delivered', REVIEW_CHAT, 'open_research', [])).toBe(true);
    const vault = new PlaceholderVault(REVIEW_CHAT);
    const reply = await controller.answerFollowUp({
      question: 'when is batch 7 delivered',
      conversationId: REVIEW_CHAT,
      mode: 'open_research',
      wireHistory: [],
      vault,
      signal: new AbortController().signal,
    });
    expect([reply, answered]).toEqual(['Thirty days.', ['conv-9: when is batch 7 delivered']]);
  });
});

describe('the status panel', { timeout: scaled(30_000) }, () => {
  it('opens from the status line with the progress, closes with Escape, and waits for a streaming reply', async () => {
    const { run, release } = heldRun();
    const { controller } = setup({ run });
    render(<DeepReviewView controller={controller} conversationId="conv-1" busy />);
    act(() => controller.fileRefused(input(contract())));
    await act(async () => void controller.confirmOffer(false));
    await running(controller);
    const line = document.querySelector<HTMLButtonElement>('button.deep-review-status')!;
    expect(line.getAttribute('aria-label')).toBe('Reading your file. Opens status.');
    act(() => line.click());
    expect(dialogTitled('dialog')).toBe('Reading your file');
    expect(shows('Analyzing document')).toBe(true);
    expect(shows('3 of 8 sections complete')).toBe(true);
    expect(document.querySelector('progress')?.getAttribute('value')).toBe('3');
    expect(button('Current reply in progress')?.disabled).toBe(true);
    act(() => {
      document
        .querySelector('[role="dialog"]')!
        .dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(dialogTitled('dialog')).toBeNull();
    release();
    await settle();
  });

  it.each([
    {
      name: 'a job the service finished first is collected and its report shown',
      reply: async () => ({ status: 'completed' }),
      line: 'Your file finished before cancellation · View',
      deleted: 0,
      runs: 2,
      report: true,
    },
    {
      name: 'a cancelled job is deleted',
      reply: async () => ({ status: 'cancelled' }),
      line: 'Stopped reading the file',
      deleted: 1,
      runs: 1,
      report: false,
    },
    {
      name: 'a failed cancel keeps the review going',
      reply: async (): Promise<{ status?: string }> => {
        throw new TypeError('Failed to fetch');
      },
      line: 'Reading your file · analyzing',
      deleted: 0,
      runs: 1,
      report: false,
      notice: 'Could not stop reading this file. Check your connection and try again.',
    },
  ])('$name', async ({ reply, line, deleted, runs, report, notice }) => {
    const { run, release } = heldRun();
    let removed = 0;
    let started = 0;
    const { controller } = setup({
      run: async (job, signal, hooks) => {
        started += 1;
        // The second run (collecting the finished job) answers at once.
        if (started > 1) return { answer: 'Report of the file', job: { ...job, documentMap: MAP } };
        return run(job, signal, hooks);
      },
      loadJob: async () => ({ ...(await makeStored()), serverAuthorization: AUTH }),
      deleteJob: async () => void (removed += 1),
      cancelJob: reply,
    });
    render(<DeepReviewView controller={controller} conversationId="conv-1" />);
    act(() => controller.fileRefused(input(contract())));
    await act(async () => void controller.confirmOffer(false));
    await running(controller);
    act(() => controller.openPanel('status'));
    act(() => button('Cancel review')!.click());
    expect(dialogTitled('alertdialog')).toBe('Stop reading this file?');
    act(() =>
      [...document.querySelectorAll('[role="alertdialog"] button')]
        .find((b) => b.textContent === 'Cancel review')!
        .dispatchEvent(new MouseEvent('click', { bubbles: true })),
    );
    await settle();
    expect(document.querySelector('.deep-review-status')?.textContent).toBe(line);
    expect({ removed, started }).toEqual({ removed: deleted, started: runs });
    expect(shows('Report of the file')).toBe(report);
    if (notice) expect(shows(notice)).toBe(true);
    release();
    await settle();
  });
});

describe('a review that lost its connection', { timeout: scaled(30_000) }, () => {
  it('its line opens the status panel, and "Check status" runs it again', async () => {
    let runs = 0;
    const { controller } = setup({
      run: async (job) => {
        runs += 1;
        if (runs === 1) throw new TypeError('Failed to fetch');
        return { answer: 'Report of the file', job: { ...job, serverAuthorization: AUTH, documentMap: MAP } };
      },
    });
    render(<DeepReviewView controller={controller} conversationId="conv-1" />);
    act(() => controller.fileRefused(input(contract())));
    await act(async () => controller.confirmOffer(false));
    const line = document.querySelector<HTMLButtonElement>('button.deep-review-status')!;
    expect(line.textContent).toBe('Reading your file needs a connection · Check status');
    act(() => line.click());
    await act(async () => button('Check status')!.click());
    await settle();
    expect(runs).toBe(2);
    expect(dialogTitled('dialog')).toBe('Your file');
    expect(shows('Report of the file')).toBe(true);
  });
});

describe('a review that stops', { timeout: scaled(30_000) }, () => {
  it.each([
    [
      'on a record it cannot save',
      new DeepReviewFlowError('saveReservation'),
      'Orvane konnte die Reservierung für diese Datei nicht sicher speichern.',
    ],
    [
      'on a refusal in the service’s own words',
      new ChatPlanError('quota', 'Kontingent aufgebraucht.'),
      'Kontingent aufgebraucht.',
    ],
    ['on a sign-in refusal without words', errorForStatus(401, errorBodyOf({}), documentJobCall), 'send.signIn'],
    [
      'on a refusal asking to sign in on the phone',
      errorForStatus(403, { code: 'plan_limit', message: 'Sign in on your iPhone again.' }, documentJobCall),
      'send.signIn',
    ],
    ['on a lost connection', new TypeError('Failed to fetch'), null],
  ])('%s says why in the screen’s language', async (_name, failure, notice) => {
    applyLanguageSetting('de', { platform: 'mac' });
    try {
      const { controller } = setup({
        run: async () => {
          throw failure;
        },
      });
      render(<DeepReviewView controller={controller} conversationId="conv-1" />);
      act(() => controller.fileRefused(input(contract())));
      await act(async () => controller.confirmOffer(false));
      expect(document.querySelector('.deep-review-status')?.textContent).toBe(
        translate('deepReview.status.needsConnection'),
      );
      const shown = document.querySelector('.notice.warn[role="alert"]')?.textContent ?? null;
      expect(shown).toBe(notice?.startsWith('send.') ? translate(notice) : notice);
    } finally {
      applyLanguageSetting('en-US', { platform: 'mac' });
    }
  });
});

describe('the result panel', { timeout: scaled(30_000) }, () => {
  it('a failed save can be retried: then "Saved to Chats" and the ready card', async () => {
    let attempts = 0;
    const { controller } = setup({
      saveChat: async (thread) => (++attempts === 1 ? { error: 'write_failed' } : { id: thread.id }),
    });
    let refreshed = 0;
    render(<DeepReviewView controller={controller} conversationId="conv-1" onSaved={() => (refreshed += 1)} />);
    act(() => controller.fileRefused(input(contract())));
    await act(async () => controller.confirmOffer(false));
    expect(dialogTitled('dialog')).toBe('Your file');
    expect(refreshed).toBe(0);
    expect(shows('Completed on Orvane')).toBe(true);
    expect(shows('Not saved to Chats yet.')).toBe(true);
    expect(button(/View results/)).toBeUndefined();
    await act(async () => button('Save again')!.click());
    await settle();
    expect(shows('Saved to Chats')).toBe(true);
    expect(document.querySelector('.deep-review-status')?.textContent).toBe('Your file is ready · View');
    expect(button(/View results/)).toBeTruthy();
    expect(attempts).toBe(2);
    // The saved chat is listed once, not on every later draw.
    await settle();
    expect(refreshed).toBe(1);
  });
});

async function makeStored(): Promise<DeepReviewJob> {
  return {
    version: 1,
    conversationMode: 'protected',
    conversationId: 'conv-1',
    objective: 'Review',
    createdAt: '2026-03-01T10:00:00.000Z',
    updatedAt: '2026-03-01T10:00:00.000Z',
    plan: planDocumentReview({ sourceId: 'document-a', text: contract() }),
  };
}
