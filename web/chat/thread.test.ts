import { describe, expect, it } from 'vitest';
import {
  PlaceholderVault,
  applyAndSeal,
  defaultViewSettings,
  type Finding,
  type PlaceholderMapping,
} from '../kloak/index';
import {
  appendAssistantTurn,
  appendUserTurn,
  maskAllOriginals,
  maskOriginals,
  remaskHistory,
  truncateThread,
  emptyThread,
  type ThreadState,
} from './thread';
import { parseConversation, restoreConversation, serializeConversation } from './record';
import { reduceOlderAttachments } from './attachments';

const mapping = (
  placeholder: string,
  original: string,
  type: PlaceholderMapping['type'] = 'PERSON_NAME',
): PlaceholderMapping => ({ placeholder, original, type, rehydratable: type !== 'CARD_NUMBER', confidence: 0.9 });

function finding(text: string, original: string, type: Finding['type'], confidence = 0.9): Finding {
  const start = text.indexOf(original);
  return { start, end: start + original.length, type, confidence, original, source: 'regex' };
}

describe('maskOriginals', () => {
  const mappings = [mapping('[TOKEN_1]', 'Tamsin'), mapping('[TOKEN_2]', 'Tamsin Quellby'), mapping('[TOKEN_3]', 'X')];
  it.each([
    ['Hello Tamsin, how are you?', 'Hello [TOKEN_1], how are you?'],
    ['TAMSIN  QUELLBY called', '[TOKEN_2] called'],
    ['Tamsin Vorlanc is new', 'Tamsin Vorlanc is new'],
    ['Tamsinella and Tamsins', 'Tamsinella and Tamsins'],
    ['X marks; (Tamsin)', 'X marks; ([TOKEN_1])'],
  ])('%j -> %j', (text, masked) => {
    expect(maskOriginals(text, mappings)).toBe(masked);
  });

  it('the gate form masks a word that starts a longer name too', () => {
    expect(maskAllOriginals('Tamsin Vorlanc is new', mappings)).toBe('[TOKEN_1] Vorlanc is new');
  });

  it('remasks every message of a history', () => {
    expect(
      remaskHistory(
        [
          { role: 'user', content: 'Tamsin?' },
          { role: 'system', content: 'brief on tamsin' },
        ],
        mappings,
      ),
    ).toEqual([
      { role: 'user', content: '[TOKEN_1]?' },
      { role: 'system', content: 'brief on [TOKEN_1]' },
    ]);
  });
});

describe('turn builders', () => {
  function kloakTurn(thread: ThreadState, vault: PlaceholderVault, text: string, name: string) {
    const payload = applyAndSeal(text, [finding(text, name, 'PERSON_NAME')], vault, defaultViewSettings);
    return appendUserTurn(payload, vault, defaultViewSettings, thread, undefined);
  }

  it('a Kloak reply that spells a mapped name is kept with the placeholder on the wire', () => {
    const vault = new PlaceholderVault('c1');
    let thread = kloakTurn(emptyThread(), vault, 'Write to Tamsin today', 'Tamsin');
    expect(thread.wireHistory[0].content).toBe('Write to [TOKEN_1] today');
    thread = appendAssistantTurn(
      '<think>plan</think>Dear Tamsin, and TAMSIN again. Tamsin Vorlanc is someone else.',
      vault,
      defaultViewSettings,
      thread,
    );
    expect(thread.wireHistory[1].content).toBe('Dear [TOKEN_1], and [TOKEN_1] again. Tamsin Vorlanc is someone else.');
    expect(thread.displayHistory.map((m) => m.content)).toEqual([
      'Write to [Kloak_1] today',
      'Dear [Kloak_1], and [Kloak_1] again. Tamsin Vorlanc is someone else.',
    ]);
    const restored = deriveRestored(thread, vault);
    expect(restored[1]).toBe('Dear Tamsin, and Tamsin again. Tamsin Vorlanc is someone else.');
  });

  it('a Direct turn keeps the text as written', () => {
    const vault = new PlaceholderVault('c2');
    const text = 'Call Tamsin now';
    const payload = applyAndSeal(text, [finding(text, 'Tamsin', 'PERSON_NAME')], vault, defaultViewSettings);
    const thread = appendUserTurn(payload, vault, defaultViewSettings, emptyThread(), undefined, { asWritten: true });
    expect(thread.wireHistory[0].content).toBe(text);
    expect(
      appendAssistantTurn('Tamsin says hi', vault, defaultViewSettings, thread, { asWritten: true }).wireHistory[1]
        .content,
    ).toBe('Tamsin says hi');
  });

  // What "Copy reply" and the export writers are handed is the stored answer.
  it.each([
    ['Direct', { asWritten: true }],
    ['Kloak', {}],
  ])('a %s answer is stored and shown with its indentation', (_mode, options) => {
    const vault = new PlaceholderVault('c-indent');
    const reply =
      'Try:\n\n```python\ndef f(x):\n    if x:\n        return 2\n```\n- a\n  - b\n\n| A  | B |\n|----|---|';
    const thread = appendAssistantTurn(reply, vault, defaultViewSettings, emptyThread(), options);
    expect(thread.wireHistory[0].content).toBe(reply);
    expect(thread.displayHistory[0].content).toBe(reply);
  });

  it('only the newest attached file travels in full', () => {
    const older = 'Check [TOKEN_1]\n\nAttached file: attached.pdf\nBody with [TOKEN_1] and [TOKEN_2].';
    const wire = reduceOlderAttachments([
      { role: 'user', content: older },
      { role: 'assistant', content: 'ok' },
      { role: 'user', content: 'More\n\nAttached file: attached.txt\nNew body' },
    ]);
    expect(wire[0].content).toBe(
      'Check [TOKEN_1]\n[FILE:attached.pdf]\nPlaceholders in the attached file: [TOKEN_1], [TOKEN_2].',
    );
    expect(wire[2].content).toContain('Attached file: attached.txt\nNew body');
  });

  it('truncateThread keeps the brief and the first n messages', () => {
    const thread: ThreadState = {
      wireHistory: [
        { role: 'system', content: 'Orvane memory: b' },
        { role: 'user', content: 'a' },
        { role: 'assistant', content: 'b' },
        { role: 'user', content: 'c' },
      ],
      displayHistory: [
        { role: 'user', content: 'a' },
        { role: 'assistant', content: 'b' },
        { role: 'user', content: 'c' },
      ],
    };
    expect(truncateThread(thread, 0)).toEqual({ wireHistory: [thread.wireHistory[0]], displayHistory: [] });
    expect(truncateThread(thread, 1).wireHistory.map((m) => m.content)).toEqual(['Orvane memory: b', 'a']);
    expect(truncateThread(thread, 9)).toBe(thread);
  });
});

function deriveRestored(thread: ThreadState, vault: PlaceholderVault) {
  const record = serializeConversation(vault, { viewMode: 'restored', extraNonRehydratable: new Set() }, thread);
  const { state, vault: again, settings } = restoreConversation(parseConversation(JSON.parse(JSON.stringify(record)))!);
  return appendAssistantTurn('', again, settings, { ...state, wireHistory: state.wireHistory }).displayHistory.map(
    (m) => m.content,
  );
}

type ParsedConversation = NonNullable<ReturnType<typeof parseConversation>>;

describe('conversation record', () => {
  const base = {
    v: 1,
    conversationId: 'c9',
    wireHistory: [{ role: 'user', content: 'hi [TOKEN_1]' }],
    displayHistory: [{ role: 'user', content: 'hi' }],
  };

  it.each([
    {
      name: 'viewMode weird reads as protected',
      input: { ...base, mappings: [], viewMode: 'weird' },
      check: (r: ParsedConversation) => expect(r.viewMode).toBe('protected'),
    },
    {
      name: 'a restorable floor mapping reads as not restorable',
      input: {
        ...base,
        mappings: [
          { placeholder: '[TOKEN_1]', original: '4111 1111 1111 1111', type: 'CARD_NUMBER', rehydratable: true },
        ],
      },
      check: (r: ParsedConversation) => expect(r.mappings[0]).toMatchObject({ rehydratable: false, confidence: 0.9 }),
    },
    {
      name: 'a bookmark that is not UUID-shaped is dropped',
      input: { ...base, mappings: [], bookmarkId: 'nope' },
      check: (r: ParsedConversation) => expect(r).not.toHaveProperty('bookmarkId'),
    },
    {
      name: 'a UUID bookmark is kept',
      input: { ...base, mappings: [], bookmarkId: '123e4567-e89b-42d3-a456-426614174000' },
      check: (r: ParsedConversation) => expect(r.bookmarkId).toBe('123e4567-e89b-42d3-a456-426614174000'),
    },
    {
      name: 'mappings with an empty or ordinary-word placeholder or an unbounded original are dropped',
      input: {
        ...base,
        mappings: [
          { placeholder: '', original: 'Ann', type: 'PERSON_NAME' },
          { placeholder: 'the', original: 'Ann', type: 'PERSON_NAME' },
          { placeholder: '[TOKEN_2]', original: 'x'.repeat(1001), type: 'PERSON_NAME' },
          { placeholder: '[TOKEN_3]', original: '', type: 'PERSON_NAME' },
          { placeholder: '[TOKEN_4]', original: 'Ann', type: 'ALIEN' },
          { placeholder: '[TOKEN_5]', original: 'Ann', type: 'PERSON_NAME' },
        ],
      },
      check: (r: ParsedConversation) =>
        expect(r.mappings.map((m: PlaceholderMapping) => m.placeholder)).toEqual(['[TOKEN_5]']),
    },
    {
      name: 'floor types never stay in extraNonRehydratable',
      input: { ...base, mappings: [], extraNonRehydratable: ['SSN', 'EMAIL', 'EMAIL', 'NOPE'] },
      check: (r: ParsedConversation) => expect(r.extraNonRehydratable).toEqual(['EMAIL']),
    },
  ])('$name', ({ input, check }) => {
    const record = parseConversation(input);
    expect(record).toBeDefined();
    check(record!);
  });

  it.each([
    [{ ...base, v: 2, mappings: [] }],
    [{ ...base, conversationId: '', mappings: [] }],
    [{ ...base }],
    ['text'],
  ])('refuses %j', (input) => expect(parseConversation(input)).toBeUndefined());

  it('writes keys in order and round-trips', () => {
    const vault = new PlaceholderVault('c10');
    vault.put(mapping('[TOKEN_1]', 'Ann'));
    const thread: ThreadState = {
      wireHistory: [
        { role: 'user', content: '[TOKEN_1]?' },
        { role: 'assistant', content: 'Yes', sources: [{ title: 'x', url: 'https://x.example' }] },
      ],
      displayHistory: [
        { role: 'user', content: '[Kloak_1]?' },
        { role: 'assistant', content: 'Yes', forkOk: true, sources: [{ title: 'x', url: 'https://x.example' }] },
      ],
    };
    const record = serializeConversation(
      vault,
      defaultViewSettings,
      thread,
      'open_research',
      '123e4567-e89b-42d3-a456-426614174000',
    );
    expect(Object.keys(record)).toEqual([
      'v',
      'conversationId',
      'mappings',
      'wireHistory',
      'displayHistory',
      'viewMode',
      'extraNonRehydratable',
      'conversationMode',
      'bookmarkId',
    ]);
    expect(record.wireHistory[1]).toEqual({ role: 'assistant', content: 'Yes' });
    expect(parseConversation(JSON.parse(JSON.stringify(record)))).toEqual(record);
  });

  // A kept failure must not come back as a real reply.
  it.each([
    ['failed', 'failed'],
    ['stopped', undefined],
    ['done', undefined],
    [true, undefined],
  ])('reads the ending %j of a kept answer as %j', (ending, kept) => {
    const record = parseConversation({
      ...base,
      mappings: [],
      wireHistory: [],
      displayHistory: [{ role: 'assistant', content: 'Reply didn’t come through.', ending }],
    });
    expect(record!.displayHistory[0].ending).toBe(kept);
  });
});
