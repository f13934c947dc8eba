import { describe, expect, it } from 'vitest';
import { PlaceholderVault, Scrubber, applyAndSeal, defaultViewSettings, type NameDetector } from '../kloak/index';
import { createDirectGate, createKloakGate } from './gates';
import { mintDirectGrant } from './grants';
import { projectForTurn, projectInstructionsPlan } from './project';
import type { FetchLike } from './transport';

const NAME = 'Tamsin Quellby';

function recordingFetch() {
  const bodies: Record<string, unknown>[] = [];
  const fetchImpl: FetchLike = async (_url, init) => {
    bodies.push(JSON.parse(String((init as RequestInit).body)));
    return new Response('data: {"choices":[{"delta":{"content":"ok"}}]}\n\ndata: [DONE]\n\n', { status: 200 });
  };
  return { bodies, fetchImpl };
}

const drain = async (pieces: AsyncIterable<string>) => {
  for await (const piece of pieces) void piece;
};

// Instructions that name a person, sealed into the given store.
function sealedInstructions(vault: PlaceholderVault, text = `Write to ${NAME} formally.`) {
  const at = text.indexOf(NAME);
  const findings =
    at < 0
      ? []
      : [
          {
            start: at,
            end: at + NAME.length,
            type: 'PERSON_NAME' as const,
            confidence: 0.95,
            original: NAME,
            source: 'custom' as const,
          },
        ];
  return applyAndSeal(text, findings, vault, defaultViewSettings);
}

async function send(mode: 'kloak' | 'direct', project: (vault: PlaceholderVault) => unknown) {
  const { bodies, fetchImpl } = recordingFetch();
  const conversationId = `conv-${Math.random().toString(36).slice(2)}`;
  const vault = new PlaceholderVault(conversationId);
  const result = applyAndSeal('hello', [], vault, defaultViewSettings);
  const base = { result, wireHistory: [], model: 'private-chat', vault, project: project(vault) };
  const run =
    mode === 'kloak'
      ? createKloakGate('https://svc.example', fetchImpl, () => ({})).sendChat(base)
      : createDirectGate('https://svc.example', fetchImpl, () => ({})).send({
          ...base,
          conversationId,
          grant: mintDirectGrant(conversationId),
        });
  await drain(run);
  return bodies[0];
}

describe('project field of the gates', () => {
  const rejected = 'Dispatch gate rejected input: project instructions are not a sealed scrub result.';
  it.each<[string, string, unknown]>([
    ['kloak', 'a plain string project', 'be brief'],
    ['kloak', 'a number', 7],
    ['kloak', 'plain-string instructions', { instructions: 'be brief' }],
    [
      'kloak',
      'look-alike instructions',
      { instructions: { scrubbed: 'be brief', mappings: [], confidence: 1, pii_scrubbed: true } },
    ],
    ['direct', 'plain-string instructions', { instructions: 'be brief', cap: 8000 }],
    ['direct', 'a project without instructions', { cap: 8000 }],
  ])('%s rejects %s and posts nothing', async (mode, _name, project) => {
    const { bodies, fetchImpl } = recordingFetch();
    const vault = new PlaceholderVault('conv-x');
    const result = applyAndSeal('hello', [], vault, defaultViewSettings);
    const run =
      mode === 'kloak'
        ? createKloakGate('https://svc.example', fetchImpl, () => ({})).sendChat({
            result,
            wireHistory: [],
            model: 'private-chat',
            vault,
            project,
          })
        : createDirectGate('https://svc.example', fetchImpl, () => ({})).send({
            result,
            wireHistory: [],
            model: 'private-chat',
            vault,
            project,
            conversationId: 'conv-x',
            grant: mintDirectGrant('conv-x'),
          });
    await expect(drain(run)).rejects.toMatchObject({ name: 'GateRejectedError', message: rejected });
    expect(bodies).toEqual([]);
  });

  it.each([
    { mode: 'kloak', name: 'no project', project: () => undefined, sent: undefined },
    {
      mode: 'kloak',
      name: 'masked instructions',
      project: (v: PlaceholderVault) => ({ instructions: sealedInstructions(v), cap: 8000 }),
      sent: 'Write to [TOKEN_1] formally.',
    },
    {
      mode: 'direct',
      name: 'instructions as written',
      project: (v: PlaceholderVault) => ({ instructions: sealedInstructions(v), cap: 8000 }),
      sent: `Write to ${NAME} formally.`,
    },
    {
      mode: 'kloak',
      name: 'instructions sealed into another store',
      project: () => ({ instructions: sealedInstructions(new PlaceholderVault('other')), cap: 8000 }),
      sent: undefined,
    },
    {
      mode: 'direct',
      name: 'instructions sealed into another store',
      project: () => ({ instructions: sealedInstructions(new PlaceholderVault('other')), cap: 8000 }),
      sent: undefined,
    },
    {
      mode: 'kloak',
      name: '9,000 characters',
      project: (v: PlaceholderVault) => ({ instructions: sealedInstructions(v, 'b'.repeat(9000)), cap: 8000 }),
      sent: 'b'.repeat(9000),
    },
    {
      mode: 'direct',
      name: '9,000 characters',
      project: (v: PlaceholderVault) => ({ instructions: sealedInstructions(v, 'b'.repeat(9000)), cap: 8000 }),
      sent: undefined,
    },
    {
      mode: 'kloak',
      name: 'only blanks',
      project: (v: PlaceholderVault) => ({ instructions: sealedInstructions(v, '   '), cap: 8000 }),
      sent: undefined,
    },
  ] as const)('$mode sends $name', async ({ mode, project, sent }) => {
    const body = await send(mode, project);
    expect(body.project).toEqual(sent === undefined ? undefined : { v: 1, instructions: sent });
  });
});

describe('project instructions of a turn', () => {
  it.each([
    ['no project', undefined, 'protected', { status: 'none' }],
    ['blank instructions', { mode: 'protected', instructions: '  ' }, 'protected', { status: 'none' }],
    [
      'a project of the other mode',
      { mode: 'open_research', instructions: 'Be brief.' },
      'protected',
      { status: 'not_sent', reason: 'mode' },
    ],
    [
      '8,001 characters',
      { mode: 'protected', instructions: 'x'.repeat(8001) },
      'protected',
      { status: 'not_sent', reason: 'over_cap' },
    ],
    [
      '8,000 characters',
      { mode: 'protected', instructions: 'x'.repeat(8000) },
      'protected',
      { status: 'seal', text: 'x'.repeat(8000) },
    ],
  ] as const)('%s in %s', (_name, project, mode, plan) => expect(projectInstructionsPlan(project, mode)).toEqual(plan));

  const finder: NameDetector = {
    async detect(text: string) {
      const at = text.indexOf(NAME);
      return at < 0 ? [] : [{ start: at, end: at + NAME.length, type: 'PERSON_NAME' as const, confidence: 0.95 }];
    },
  };

  // A lower-case name that no word list holds, so that only the finder reports it.
  const lowerName = 'quorvelle';
  const lowerFinder: NameDetector = {
    async detect(text: string) {
      const at = text.indexOf(lowerName);
      return at < 0 ? [] : [{ start: at, end: at + lowerName.length, type: 'PERSON_NAME' as const, confidence: 0.95 }];
    },
  };

  it('seals into the conversation store with the name finder only in Kloak Chat', async () => {
    const kloakVault = new PlaceholderVault('k');
    const kloak = await projectForTurn(
      { mode: 'protected', instructions: `always greet ${NAME} politely.` },
      'protected',
      new Scrubber(),
      kloakVault,
      defaultViewSettings,
      finder,
    );
    expect(kloak).toMatchObject({
      status: 'sealed',
      project: { cap: 8000, instructions: { scrubbed: 'always greet [TOKEN_1] politely.' } },
    });
    expect(kloakVault.getByPlaceholder('[TOKEN_1]')?.original).toBe(NAME);
    // Direct Chat leaves the finder out: a lower-case name it alone would report stays as written.
    const direct = await projectForTurn(
      { mode: 'open_research', instructions: `always greet ${lowerName} politely.` },
      'open_research',
      new Scrubber(),
      new PlaceholderVault('d'),
      defaultViewSettings,
      lowerFinder,
    );
    expect(direct).toMatchObject({
      status: 'sealed',
      project: { instructions: { scrubbed: `always greet ${lowerName} politely.` } },
    });
    const kloakLower = await projectForTurn(
      { mode: 'protected', instructions: `always greet ${lowerName} politely.` },
      'protected',
      new Scrubber(),
      new PlaceholderVault('k2'),
      defaultViewSettings,
      lowerFinder,
    );
    expect(kloakLower).toMatchObject({
      status: 'sealed',
      project: { instructions: { scrubbed: 'always greet [TOKEN_1] politely.' } },
    });
  });

  it('a sealing failure is "not sent"', async () => {
    const failing = {
      scrubWithDetector: async () => {
        throw new Error('held');
      },
      scrub: () => {
        throw new Error('held');
      },
      automaticDetectionEnabled: () => true,
    };
    expect(
      await projectForTurn(
        { mode: 'protected', instructions: 'Be brief.' },
        'protected',
        failing,
        new PlaceholderVault('f'),
        defaultViewSettings,
        finder,
      ),
    ).toEqual({ status: 'not_sent', reason: 'not_sealed' });
  });
});
