import { describe, expect, it } from 'vitest';
import {
  lastReplyFacts,
  runSlashCommand,
  slashAvailability,
  slashCommands,
  type SlashActions,
  type SlashCommandId,
  type SlashContext,
} from './slash_commands';

const direct: SlashContext = {
  mode: 'open_research',
  directAvailable: true,
  effortReady: true,
  thoroughAvailable: true,
  hasReply: true,
  hasTable: true,
};
const kloak: SlashContext = { ...direct, mode: 'protected' };

const offered = (draft: string, context = direct) => slashCommands(draft, context).map((row) => row.command.id);

describe('slashCommands', () => {
  it.each([
    ['/ex', ['excel']],
    ['/docx', ['word']],
    ['/XLSX', ['excel']],
    ['/p', ['picture', 'pdf', 'slides']],
    ['/power', ['slides']],
    ['/', ['picture', 'file', 'new', 'kloak', 'direct', 'thorough', 'quick', 'pdf', 'word', 'excel', 'slides', 'help']],
    ['/ help', []],
    ['/help ', []],
    ['/new/x', []],
    ['hello /new', []],
    ['/zzz', []],
    ['', []],
  ])('%j offers %j', (draft, ids) => {
    expect(offered(draft)).toEqual(ids);
  });

  it('leaves "direct" out when Direct Chat is switched off', () => {
    expect(offered('/di', { ...kloak, directAvailable: false })).toEqual([]);
    expect(offered('/di', kloak)).toEqual(['direct']);
  });
});

describe('slashAvailability', () => {
  it.each<[SlashCommandId, Partial<SlashContext>, string]>([
    ['picture', { mode: 'protected' }, 'slash.pictureInKloak'],
    ['picture', {}, 'ready'],
    ['kloak', { mode: 'protected' }, 'slash.inKloak'],
    ['direct', {}, 'slash.inDirect'],
    ['direct', { mode: 'protected' }, 'ready'],
    ['direct', { mode: 'protected', directAvailable: false }, 'hidden'],
    ['thorough', { effortReady: false }, 'effort.unavailable'],
    ['thorough', { thoroughAvailable: false }, 'effort.thoroughUnsupported'],
    ['quick', { effortReady: false }, 'effort.unavailable'],
    ['quick', { thoroughAvailable: false }, 'ready'],
    ['pdf', { hasReply: false, hasTable: false }, 'slash.noReply'],
    ['word', { hasReply: false, hasTable: false }, 'slash.noReply'],
    ['slides', { hasReply: false, hasTable: false }, 'slash.noReply'],
    ['excel', { hasReply: false, hasTable: false }, 'slash.noReply'],
    ['excel', { hasTable: false }, 'slash.noTable'],
    ['excel', {}, 'ready'],
    ['file', { mode: 'protected', hasReply: false }, 'ready'],
    ['new', { mode: 'protected' }, 'ready'],
    ['help', { effortReady: false }, 'ready'],
  ])('%s with %j is %s', (id, change, expected) => {
    const availability = slashAvailability(id, { ...direct, ...change });
    expect(availability.kind === 'disabled' ? availability.reason : availability.kind).toBe(expected);
  });
});

function actions(wired = true) {
  const calls: unknown[][] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push([name, ...args]);
  const all: SlashActions = {
    setDraft: record('setDraft'),
    newChat: record('newChat'),
    chooseMode: record('chooseMode'),
    setEffort: record('setEffort'),
  };
  if (wired) {
    all.openFilePicker = record('openFilePicker');
    all.exportReply = record('exportReply');
  }
  return { all, calls };
}

describe('runSlashCommand', () => {
  it.each<[SlashCommandId, SlashContext, unknown[][]]>([
    ['picture', direct, [['setDraft', 'Create a picture of ']]],
    ['help', direct, [['setDraft', '/']]],
    ['file', kloak, [['setDraft', ''], ['openFilePicker']]],
    ['new', kloak, [['setDraft', ''], ['newChat']]],
    [
      'kloak',
      direct,
      [
        ['setDraft', ''],
        ['chooseMode', 'protected'],
      ],
    ],
    [
      'direct',
      kloak,
      [
        ['setDraft', ''],
        ['chooseMode', 'open_research'],
      ],
    ],
    [
      'thorough',
      direct,
      [
        ['setDraft', ''],
        ['setEffort', 'thorough'],
      ],
    ],
    [
      'quick',
      direct,
      [
        ['setDraft', ''],
        ['setEffort', 'quick'],
      ],
    ],
    [
      'pdf',
      direct,
      [
        ['setDraft', ''],
        ['exportReply', 'pdf'],
      ],
    ],
    [
      'word',
      direct,
      [
        ['setDraft', ''],
        ['exportReply', 'docx'],
      ],
    ],
    [
      'excel',
      direct,
      [
        ['setDraft', ''],
        ['exportReply', 'xlsx'],
      ],
    ],
    [
      'slides',
      direct,
      [
        ['setDraft', ''],
        ['exportReply', 'pptx'],
      ],
    ],
  ])('%s runs its action', (id, context, expected) => {
    const { all, calls } = actions();
    expect(runSlashCommand(id, context, all)).toBe(true);
    expect(calls).toEqual(expected);
  });

  it.each<[SlashCommandId, SlashContext, boolean]>([
    ['picture', kloak, true],
    ['kloak', kloak, true],
    ['excel', { ...direct, hasTable: false }, true],
    ['file', direct, false],
    ['pdf', direct, false],
  ])('%s does nothing when it cannot run (wired: %s)', (id, context, wired) => {
    const { all, calls } = actions(wired);
    expect(runSlashCommand(id, context, all)).toBe(false);
    expect(calls).toEqual([]);
  });
});

describe('lastReplyFacts', () => {
  it.each([
    [[], { hasReply: false, hasTable: false }],
    [[{ role: 'user' as const, content: 'hi' }], { hasReply: false, hasTable: false }],
    [[{ role: 'assistant' as const, content: 'Plain words.' }], { hasReply: true, hasTable: false }],
    [
      [
        { role: 'assistant' as const, content: '| A | B |\n|---|---|\n| 1 | 2 |' },
        { role: 'user' as const, content: 'and now?' },
        { role: 'assistant' as const, content: 'No table here.' },
      ],
      { hasReply: true, hasTable: false },
    ],
    [
      [{ role: 'assistant' as const, content: 'Rates:\n| A | B |\n|---|---|\n| 1 | 2 |' }],
      { hasReply: true, hasTable: true },
    ],
  ])('%j gives %j', (messages, facts) => {
    expect(lastReplyFacts(messages)).toEqual(facts);
  });
});
