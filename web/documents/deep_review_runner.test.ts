import { describe, expect, it } from 'vitest';
import { PlaceholderVault, Scrubber, defaultViewSettings } from '../kloak/index';
import { DeepDocumentError, DeepReviewRunner, type StageMetric } from './deep_review_runner';
import { planDocumentReview } from './review_plan';
import {
  extractPanel,
  followUpEvidence,
  followUpPrompt,
  isDocumentFollowUp,
  isIdentityQuestion,
  mergeLocally,
  packBatches,
  parseStructured,
  sortDates,
  stripFences,
} from './review_records';
import { scaled } from '../lib/testing/time';

describe('structured replies', () => {
  it('a json fence broken off inside a list after its first entry and a comma parses', () => {
    const reply = stripFences('```json\n{"summary": "A lease", "risks": ["late rent",');
    const parsed = parseStructured('document_map', reply);
    expect(parsed?.summary).toBe('A lease');
    expect(parsed?.risks).toEqual(['late rent']);
  });

  it.each([
    ['holdings', 'final_rulings'],
    ['obligations', 'current_obligations'],
    ['open_questions', 'unresolved_questions'],
    ['citations', 'evidence'],
  ])('an empty %s-backed field takes %s', (from, field) => {
    const parsed = parseStructured('document_map', JSON.stringify({ [from]: ['X'] }));
    expect(parsed?.[field]).toEqual(['X']);
  });

  it.each([
    ['no object', 'I cannot do that.', null],
    ['a list', '[1, 2]', null],
    ['numbers written out', '{"pages": 12, "facts": "one fact"}', { pages: '12', facts: ['one fact'] }],
    ['duplicates and empties dropped', '{"facts": ["a", "a", " ", "b"]}', { facts: ['a', 'b'] }],
    [
      'a think block and trailing commas',
      '<think>{"x":1}</think>{"summary": "s", "facts": ["f",],}',
      { summary: 's', facts: ['f'] },
    ],
  ])('%s', (_name, text, expected) => {
    const parsed = parseStructured('document_map', stripFences(text));
    if (expected === null) expect(parsed).toBeNull();
    else expect(parsed).toMatchObject(expected);
  });

  it.each([
    [
      ['March 3, 2021 hearing', '2020-01-05 filing', 'undated note'],
      ['2020-01-05 filing', 'March 3, 2021 hearing', 'undated note'],
    ],
    // Undated entries sit between dated ones: order must still be by date, undated last.
    [
      ['2022-05-01 b', 'note one', '2021-01-01 a', 'note two', '2020-06-01 c'],
      ['2020-06-01 c', '2021-01-01 a', '2022-05-01 b', 'note one', 'note two'],
    ],
    [
      ['2021-01-01 x', '2021-01-01 y'],
      ['2021-01-01 x', '2021-01-01 y'],
    ],
    [
      ['only 2021-01-01', 'none'],
      ['only 2021-01-01', 'none'],
    ],
  ])('dates %j sort to %j', (dates, sorted) => {
    expect(sortDates(dates)).toEqual(sorted);
  });

  it('the order does not depend on the input order', () => {
    const entries = ['2022-05-01 b', 'note', '2021-01-01 a', 'Jan 2, 2020 c', 'other'];
    const once = sortDates(entries);
    expect(sortDates([...entries].reverse()).filter((e) => !['note', 'other'].includes(e))).toEqual(
      once.filter((e) => !['note', 'other'].includes(e)),
    );
  });

  it('the local merge takes first values, unions and three summaries', () => {
    const merged = mergeLocally([
      { court: '', summary: 'one', facts: ['a'], holdings: ['H'] },
      { court: 'District Court', summary: 'two', facts: ['a', 'b'] },
      { summary: 'three' },
      { summary: 'four' },
    ]);
    expect(merged).toMatchObject({
      court: 'District Court',
      summary: 'one two three',
      facts: ['a', 'b'],
      final_rulings: ['H'],
    });
    expect(merged).not.toHaveProperty('risks');
  });

  it.each([
    ['twenty small records', Array.from({ length: 20 }, (_, i) => ({ summary: `s${i}` })), 1],
    ['three records each over the budget', Array.from({ length: 3 }, () => ({ summary: 'x'.repeat(25_000) })), 3],
  ])('%s pack into %i batches', (_name, records, batches) => {
    expect(packBatches(records, 7_000)).toHaveLength(batches);
  });
});

describe('follow-up questions', { timeout: scaled(30_000) }, () => {
  const opinion = `UNITED STATES COURT OF APPEALS\n\nBefore SMITH, JONES and LEE, Circuit Judges.\n\n${'The facts of the dispute are set out here. '.repeat(4000)}\n\nClause 4 termination applies on notice.\n\nAFFIRMED.`;
  const plan = planDocumentReview({ sourceId: 'document-a', text: opinion });

  it('‘Who sat on the panel?’ takes the opening chunk first and adds the panel lines', () => {
    const question = 'Who sat on the panel?';
    expect(isIdentityQuestion(question)).toBe(true);
    const chosen = followUpEvidence(plan.chunks, question);
    expect(chosen[0].role).toBe('head');
    const prompt = followUpPrompt(question, {}, chosen, []);
    expect(prompt).toContain('Document identity from the start of the file (not the summary):');
    expect(prompt).toContain('"judges":["SMITH","JONES","LEE"]');
    expect(prompt).toContain('Identity question.');
  });

  it.each([
    ['what does clause 4 say about termination', true],
    ['what does https://example.com/clause say about termination', false],
    ['tell me about the attached document', true],
    ['what is the weather in lisbon tomorrow', false],
  ])('%j is a follow-up: %s', (question, expected) => {
    expect(isDocumentFollowUp(plan.chunks, question, [])).toBe(expected);
  });

  it('an undecided question follows the latest decided user turn', () => {
    const history = [
      { role: 'user', content: 'what does clause 4 say about termination' },
      { role: 'assistant', content: 'It says...' },
    ];
    expect(isDocumentFollowUp(plan.chunks, 'why?', history)).toBe(true);
    expect(isDocumentFollowUp(plan.chunks, 'why?', [])).toBe(false);
  });

  it.each([
    ['Before: HON. ANNA BELL, Chief Judge, and CARL DOE, Circuit Judge.', ['ANNA BELL', 'CARL DOE']],
    ['IN RE: THING\nHonorable Maria Ruiz\nsome text', ['Maria Ruiz']],
  ])('the panel of %j', (head, judges) => {
    expect(extractPanel(head).judges).toEqual(judges);
  });
});

type Sent = { task: string; jobId?: string; jobToken?: string; content: string };

function fakeGate(reply: (task: string, content: string, n: number) => string) {
  const sent: Sent[] = [];
  return {
    sent,
    async *sendChat(input: {
      documentTask?: string;
      jobId?: string;
      jobToken?: string;
      wireHistory: readonly { content: string }[];
    }) {
      const content = input.wireHistory[input.wireHistory.length - 1].content;
      sent.push({ task: input.documentTask ?? '', jobId: input.jobId, jobToken: input.jobToken, content });
      yield reply(input.documentTask ?? '', content, sent.length);
    },
  };
}

function runner(gate: ReturnType<typeof fakeGate>, extra: Record<string, unknown> = {}) {
  const vault = new PlaceholderVault('conv-1');
  return new DeepReviewRunner({
    kloakGate: gate as never,
    scrubber: new Scrubber(),
    vault,
    settings: defaultViewSettings,
    jobId: '0123456789abcdef0123456789abcdef',
    jobToken: 't'.repeat(24),
    ...extra,
  });
}

const contract = Array.from(
  { length: 900 },
  (_, i) => `Clause ${i} binds the supplier to deliver batch ${i} on time.`,
).join('\n\n');

describe('DeepReviewRunner', { timeout: scaled(30_000) }, () => {
  it('maps each chunk with the job id and token, masks what goes out, and saves checkpoints', async () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: `Contact ana@example.com\n\n${contract}` });
    const gate = fakeGate((task) => (task === 'document_synthesis' ? '# Report' : '{"summary":"part","facts":["f"]}'));
    const checkpoints: number[] = [];
    const result = await runner(gate, {
      onCheckpoint: (c: { chunkAnalyses: unknown[] }) => void checkpoints.push(c.chunkAnalyses.length),
    }).review(plan, 'Review it');
    const maps = gate.sent.filter((s) => s.task === 'document_map');
    expect(maps).toHaveLength(plan.chunks.length);
    expect(maps.every((s) => s.jobId === '0123456789abcdef0123456789abcdef' && s.jobToken === 't'.repeat(24))).toBe(
      true,
    );
    expect(gate.sent.some((s) => s.content.includes('ana@example.com'))).toBe(false);
    expect(result.answer).toBe('# Report');
    expect(result.map.chunkCount).toBe(plan.chunks.length);
    expect(checkpoints.slice(0, plan.chunks.length)).toEqual(plan.chunks.map((_, i) => i + 1));
  });

  it('retries a broken structured reply with the stricter line and reports each parse', async () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: 'Short clause.' });
    const gate = fakeGate((task, _c, n) =>
      task === 'document_synthesis' ? 'done' : n === 1 ? 'no json here' : '{"summary":"ok"}',
    );
    const metrics: StageMetric[] = [];
    await runner(gate, { onStageMetric: (m: StageMetric) => metrics.push(m) }).review(plan, '');
    expect(metrics.map((m) => [m.attempt, m.parseOk])).toEqual([
      [1, false],
      [2, true],
    ]);
    expect(gate.sent[1].content).toContain('Return one valid JSON object only.');
  });

  it('a failed consolidation falls back to the local merge; a failed map ends the review', async () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: contract });
    const gate = fakeGate((task) =>
      task === 'document_consolidate' ? 'broken' : task === 'document_synthesis' ? 'report' : '{"facts":["f1"]}',
    );
    const result = await runner(gate).review(plan, '');
    expect(result.map.consolidated).toMatchObject({ facts: ['f1'] });

    const failing = fakeGate(() => 'never json');
    const error = await runner(failing)
      .review(plan, '')
      .catch((e) => e);
    expect(error).toBeInstanceOf(DeepDocumentError);
    expect([error.stage, error.completed]).toEqual(['mapping', 0]);
  });

  it('resumes after the last checkpointed chunk, and refuses a checkpoint of another plan', async () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: contract });
    const gate = fakeGate((task) => (task === 'document_synthesis' ? 'r' : '{"facts":["f"]}'));
    const checkpoint = {
      version: 1 as const,
      sourceId: 'document-a',
      chunkCount: plan.chunks.length,
      chunkAnalyses: [{ facts: ['old'] }],
    };
    await runner(gate).review(plan, '', checkpoint);
    expect(gate.sent.filter((s) => s.task === 'document_map')).toHaveLength(plan.chunks.length - 1);
    await expect(runner(gate).review(plan, '', { ...checkpoint, chunkCount: 99 })).rejects.toThrow(
      'Deep document checkpoint does not match this document plan.',
    );
  });

  it.each([
    ['twenty small analyses', 20, 'small', 1],
    ['three analyses each over the batch budget', 3, 'x'.repeat(22_000), 2],
  ])('%s are consolidated in %i calls', async (_name, count, summary, calls) => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: 'x' });
    const checkpoint = {
      version: 1 as const,
      sourceId: 'document-a',
      chunkCount: count,
      chunkAnalyses: Array.from({ length: count }, () => ({ summary })),
    };
    const many = {
      ...plan,
      chunks: Array.from({ length: count }, (_, i) => ({ ...plan.chunks[0], id: `chunk-${i + 1}` })),
    };
    const gate = fakeGate((task) => (task === 'document_consolidate' ? '{"summary":"merged"}' : 'report'));
    await runner(gate).review(many, '', checkpoint);
    expect(gate.sent.filter((s) => s.task === 'document_consolidate')).toHaveLength(calls);
  });

  it('a follow-up goes as document_followup without job id or token', async () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: contract });
    const gate = fakeGate(() => 'Clause 4 says so.');
    const map = {
      version: 1 as const,
      sourceId: 'document-a',
      pageCount: 1,
      chunkCount: plan.chunks.length,
      sections: [],
      chunkAnalyses: [],
      consolidated: {},
    };
    expect(await runner(gate).answerFollowUp(plan, map, 'what does clause 4 say', [])).toBe('Clause 4 says so.');
    expect(gate.sent).toEqual([
      expect.objectContaining({ task: 'document_followup', jobId: undefined, jobToken: undefined }),
    ]);
    await expect(runner(gate).answerFollowUp(plan, { ...map, sourceId: 'document-b' }, 'q', [])).rejects.toThrow(
      'The document plan and protected map do not match.',
    );
  });

  it('an aborted run sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    const gate = fakeGate(() => '{}');
    const plan = planDocumentReview({ sourceId: 'document-a', text: 'x y z' });
    await expect(runner(gate, { signal: controller.signal }).review(plan, '')).rejects.toThrow(
      'Deep document review was cancelled.',
    );
    expect(gate.sent).toHaveLength(0);
  });
});
