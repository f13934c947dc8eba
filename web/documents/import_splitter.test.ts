import { describe, expect, it } from 'vitest';
import { createElementSplitter } from './import_splitter';

function split(pieces: string[], limit = 1_000_000) {
  const found: string[] = [];
  const skipped = { tooLarge: 0, notObject: 0 };
  const splitter = createElementSplitter(
    {
      element: (t) => void found.push(t),
      tooLarge: () => void (skipped.tooLarge += 1),
      notObject: () => void (skipped.notObject += 1),
    },
    limit,
  );
  for (const piece of pieces) splitter.push(piece);
  return { found, skipped, closed: splitter.closed, foundArray: splitter.foundArray };
}

const elements = [
  { id: 'a', text: 'café 漢字 🌱 naïve' },
  { id: 'b', text: 'she said "no \\"way\\"" and left', nested: { list: [1, [2, { x: '}' }]] } },
  { id: 'c', text: 'brackets in strings: ] } [ { , and a lone backslash \\' },
  { id: 'd', mapping: { n: { children: [], message: null } } },
];

describe('element splitter', () => {
  const cases = [
    { name: 'top-level array', text: ` \n${JSON.stringify(elements)} trailing ] garbage` },
    {
      name: 'array under "conversations"',
      text: JSON.stringify({ version: '[1]', meta: { conversations: 'no' }, conversations: elements, after: [9] }),
    },
  ];
  it.each(cases)('gives the same elements at every split offset: $name', ({ text }) => {
    const expected = elements.map((e) => JSON.stringify(e));
    for (let cut = 0; cut <= text.length; cut += 1) {
      const { found, closed } = split([text.slice(0, cut), text.slice(cut)]);
      expect(found, `cut at ${cut}`).toEqual(expected);
      expect(closed).toBe(true);
    }
  });

  it('reads one character at a time', () => {
    const text = JSON.stringify(elements);
    expect(split([...text]).found.map((t) => JSON.parse(t))).toEqual(elements);
  });

  it.each([
    {
      name: 'values that are not objects',
      text: '[1, "x]", true, [{"a":1}], null, {"id":"k"}]',
      found: 1,
      notObject: 5,
    },
    { name: 'an element over the limit', text: `[{"id":"${'x'.repeat(80)}"},{"id":"y"}]`, found: 1, tooLarge: 1 },
    { name: 'a file that is no array', text: '"just text"', found: 0, array: false },
    {
      name: 'an object without conversations',
      text: '{"a":[{"id":1}],"b":{"conversations":[{"id":2}]}}',
      found: 0,
      array: false,
    },
  ])('$name', ({ text, found, notObject = 0, tooLarge = 0, array = true }) => {
    const result = split([text], 50);
    expect(result.found).toHaveLength(found);
    expect(result.skipped).toEqual({ notObject, tooLarge });
    expect(result.foundArray).toBe(array);
  });
});
