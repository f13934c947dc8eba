import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';
import { askSuggestions, forkCard } from './suggestions';
import { repairClippedEnding, formatByWritingHint } from './writing';
import { cleanReplyForWire, cleanReplyText, stripInlinePhotos } from './reply_text';
import { displayRuns, type DisplayRun } from './display_runs';
import { StreamingRuns } from './render/streaming_runs';
import { PhaseDisplay, phaseSecondLineKey, pictureClock, pictureWaitLineKey } from './progress';
import { nextPortion, Pacer } from './pacing';

describe('suggestions and fork cards', () => {
  it("turns an offer into the user's own request and keeps ::ask off the wire", () => {
    const reply = 'Sure.\n::ask\nDo you want me to compare prices?';
    expect(askSuggestions(reply)).toEqual(['Compare prices.']);
    expect(cleanReplyForWire(reply)).toBe('Sure.');
  });

  it.each([
    ['a fork block with one choice', '::fork\nWhich trip should we plan?\nBeach week'],
    ['a question without a question mark', '::fork\nWhich trip should we plan\nBeach week\nCity break'],
  ])('%s gives no card', (_name, block) => {
    expect(forkCard(`Here.\n${block}`, 'Help me plan a holiday', [], [], true)).toBeUndefined();
  });

  it('gives a card for a planning ask', () => {
    expect(
      forkCard(
        'Here.\n::fork\nWhich trip should we plan?\n- Beach week\n- City break',
        'Help me plan a holiday',
        [],
        [],
        false,
      ),
    ).toEqual({ question: 'Which trip should we plan?', choices: ['Beach week', 'City break'] });
  });
});

describe('clipped endings', () => {
  it.each([
    ['First line done.\nThe results were', 'First line done.'],
    ['He saw it. Then he asked Dr. Smith about the', 'He saw it.'],
    ['Only line without end', 'Only line without end'],
    ['Ends well.', 'Ends well.'],
  ])('%j -> %j', (input, output) => expect(repairClippedEnding(input)).toBe(output));
});

describe('cleaning and formatting', () => {
  it('removes reasoning, file echoes and markers but keeps photo lines', () => {
    const reply =
      '<think>hidden</think>Answer [document-ab-1:Title](x) here.\nAttached file: attached.txt\n![Photo](https://img.example/a.png)';
    expect(cleanReplyText(reply)).toBe('Answer here.\n\n![Photo](https://img.example/a.png)');
    expect(stripInlinePhotos('A\n\n\n![Photo](data:image/png;base64,AAAA)\n\n\nB')).toBe('A\n\nB');
  });

  // The answer's own white space is its meaning in code, nested lists and aligned tables.
  const python = '```python\ndef area(r):\n    if r < 0:\n        raise ValueError(r)\n    return 3.14 * r * r\n```';
  const nested = '- fruit\n  - apples\n    - Cox  and  Gala\n  - pears';
  const aligned = '| Day    | Hours |\n|--------|------:|\n| Monday |     4 |';
  it.each([
    ['Python code', python],
    ['nested bullets', nested],
    ['an aligned table', aligned],
    ['a quote under code', `${python}\n\n> Keep   it   simple.`],
  ])('keeps the white space of %s through cleaning, on the wire and for the screen', (_name, reply) => {
    expect(cleanReplyText(reply)).toBe(reply);
    expect(cleanReplyForWire(`${reply}\n::ask\nShow tests?`)).toBe(reply);
    const hint = { shape: 'list', client: true, locale: 'en' } as const;
    expect(cleanReplyForWire(formatByWritingHint(reply, hint, true))).toBe(reply);
  });

  it.each([
    ['Rates rose [document-a1] .  Then fell.', 'Rates rose . Then fell.'],
    ['Rates rose.   [document-a1:Q3](p. 4)  \n    return x  # kept', 'Rates rose.\n    return x  # kept'],
    ['Items:\n  - item [document-b2]   two', 'Items:\n  - item two'],
    ['Rates rose.\n\n[document-a1]\n    x = 1', 'Rates rose.\n    x = 1'],
  ])('tidies only the line a document marker came out of: %j', (reply, cleaned) => {
    expect(cleanReplyText(reply)).toBe(cleaned);
  });

  it('formats prose by the writing hint only when the client formats', () => {
    const text = '## Heading\n**Tip:** Drink water every day before you go to bed.\nA — B and 3 — 4';
    expect(formatByWritingHint(text, { shape: 'prose', client: false, locale: 'en' }, true)).toBe(text);
    expect(formatByWritingHint(text, { shape: 'prose', client: true, locale: 'en' }, true)).toBe(
      'Drink water every day before you go to bed.\n\nA, B and 3-4',
    );
  });
});

describe('display', () => {
  const vault = new PlaceholderVault('c');
  vault.put({ placeholder: '[TOKEN_1]', original: 'Tamsin', type: 'PERSON_NAME', rehydratable: true, confidence: 0.9 });
  vault.put({
    placeholder: '[TOKEN_2]',
    original: '4111 1111 1111 1111',
    type: 'CARD_NUMBER',
    rehydratable: false,
    confidence: 0.99,
  });

  it('shows placeholders as pills and a leaked original masked', () => {
    expect(displayRuns('Hi [TOKEN_1], card [TOKEN_2]. Tamsin!', defaultViewSettings, vault)).toEqual([
      { kind: 'text', text: 'Hi ' },
      { kind: 'pii', text: '[Kloak_1]', placeholder: '[TOKEN_1]', type: 'PERSON_NAME', restored: false },
      { kind: 'text', text: ', card ' },
      { kind: 'pii', text: '[Kloak_2]', placeholder: '[TOKEN_2]', type: 'CARD_NUMBER', restored: false },
      { kind: 'text', text: '. ' },
      { kind: 'pii', text: '[Kloak_1]', placeholder: '[TOKEN_1]', type: 'PERSON_NAME', restored: false },
      { kind: 'text', text: '!' },
    ]);
  });

  it('reveals all but the last sentence while streaming, never a floor type', () => {
    const text = 'One [TOKEN_1]. Two. Three [TOKEN_2]. Four. Five';
    const streaming = new StreamingRuns({ kind: 'kloak', vault, settings: defaultViewSettings, reveal: true });
    const cipherText = (runs: DisplayRun[]) =>
      runs
        .filter((r) => r.kind === 'text' && r.cipher)
        .map((r) => r.text)
        .join('');
    const streamed = streaming.update(text, false);
    expect(cipherText(streamed)).not.toContain('Five');
    expect(cipherText(streamed)).not.toBe('');
    expect(streamed.map((r) => r.text).join('')).toContain('Tamsin. Two. Three [Kloak_2]. Four. ');
    expect(cipherText(streaming.update(text, true))).toBe('');
    const runs = displayRuns(text, defaultViewSettings, vault, 3);
    expect(runs.find((r) => r.kind === 'pii' && r.placeholder === '[TOKEN_1]')).toMatchObject({
      text: 'Tamsin',
      restored: true,
    });
    expect(runs.find((r) => r.kind === 'pii' && r.placeholder === '[TOKEN_2]')).toMatchObject({
      text: '[Kloak_2]',
      restored: false,
    });
    const hidden = runs.filter((r) => r.kind === 'text' && r.cipher);
    expect(hidden.map((r) => r.text).join('')).not.toContain('Four');
  });

  it('never moves the phase back and keeps each phase 700 ms', () => {
    let now = 0;
    const phases = new PhaseDisplay(() => now);
    phases.receive('thinking');
    phases.receive('forming');
    expect(phases.shown).toBe('thinking');
    now = 700;
    phases.tick();
    expect(phases.shown).toBe('forming');
    phases.receive('searching');
    now = 2000;
    phases.tick();
    expect(phases.shown).toBe('forming');
    expect(phaseSecondLineKey('forming', 2000 - phases.shownAt)).toBeUndefined();
    expect(phaseSecondLineKey('forming', 8000)).toBe('progress.formingLong');
  });

  it('tells when the queued phase is due, and shows it then', () => {
    let now = 0;
    const phases = new PhaseDisplay(() => now);
    phases.receive('thinking', 'compressing context...');
    phases.receive('searching', 'Looking up the ferry');
    expect([phases.shown, phases.caption, phases.dueIn()]).toEqual(['thinking', 'compressing context...', 700]);
    now = 300;
    expect(phases.dueIn()).toBe(400);
    now = 700;
    phases.tick();
    expect([phases.shown, phases.caption, phases.dueIn()]).toEqual(['searching', 'Looking up the ferry', undefined]);
  });

  it.each([
    ['make', 0, 'picture.wait.make', undefined],
    ['edit', 30_000, 'picture.wait.editLong', '0:30'],
    ['combine', 89_999, 'picture.wait.combineLong', '1:29'],
    ['make', 90_000, 'picture.wait.checking', '1:30'],
    ['edit', 240_000, 'picture.wait.slow', '4:00'],
  ] as const)('a %s picture after %i ms reads %s with the clock %s', (kind, ms, key, clock) => {
    expect(pictureWaitLineKey(kind, ms)).toBe(key);
    expect(pictureClock(ms)).toBe(clock);
  });
});

describe('pacing', () => {
  it('shows a 1,000-character piece a word at a time, with 2 ms pauses while over 400 wait', () => {
    const text = Array.from({ length: 200 }, (_, i) => `w${i % 10}rd`)
      .join(' ')
      .slice(0, 1000);
    const pacer = new Pacer();
    pacer.add(text, 0);
    expect([0, 1, 2, 3.5, 4].map((now) => pacer.release(now))).toEqual(['w0rd ', '', 'w1rd ', '', 'w2rd ']);
  });

  it.each([
    { name: 'the first word ends the portion', buffer: 'w0rd w1rd w2rd', pending: 1000, size: 5 },
    { name: 'no boundary before the 4th character counts', buffer: 'a, b, c, d, e', pending: 1000, size: 5 },
    { name: 'a boundary at the 4th character counts', buffer: 'abc, def', pending: 1000, size: 4 },
    { name: 'without a boundary the target length', buffer: 'x'.repeat(200), pending: 1000, size: 96 },
    { name: 'a boundary past the target and 10 is not used', buffer: `${'x'.repeat(106)} y`, pending: 1000, size: 96 },
    { name: 'the first boundary, not the last in reach', buffer: 'one two three four five', pending: 1000, size: 4 },
    { name: 'the whole line when 2 would remain', buffer: 'x'.repeat(98), pending: 1000, size: 98 },
    { name: 'the target with 3 remaining', buffer: 'x'.repeat(99), pending: 1000, size: 96 },
    { name: 'the smaller target with less pending', buffer: 'x'.repeat(60), pending: 60, size: 28 },
    { name: 'a short line whole', buffer: 'ab\ncd', pending: 1000, size: 2 },
    { name: 'a line break alone', buffer: '\nabc', pending: 1000, size: 1 },
    { name: 'never half an emoji', buffer: `x${'😀'.repeat(60)}`, pending: 1000, size: 95 },
  ])('portion: $name', ({ buffer, pending, size }) => {
    expect(nextPortion('', buffer, pending)).toBe(size);
  });

  it('holds back an inline photo link until it is complete', () => {
    const pacer = new Pacer(() => 0);
    const shown: string[] = [];
    for (const piece of ['Look ![Photo](data:image/png;base64,', 'AAAA) done and more words']) {
      pacer.add(piece, 0);
      shown.push(pacer.release(0));
    }
    expect(shown).toEqual(['Look ', '![Photo](data:image/png;base64,AAAA) done and more words']);
  });
});
