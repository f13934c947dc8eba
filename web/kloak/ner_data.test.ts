// The name model's training data keeps its promises: what the model is judged on (templates and
// names of the evaluation and development splits) never reaches training.
import { describe, expect, it } from 'vitest';
import { composedTexts, composedWords, joinParticles, templatePattern } from '../../tools/ner/composed.mjs';
import { filler, makeSplits, rng, shapeSet, templates, trainingSets } from '../../tools/ner/corpus.mjs';
import { shapeTemplates, shapeWords } from '../../tools/ner/shapes.mjs';
import { givenNameList, placeList, surnameList } from './dictionary_data';

const words = (s: string) => s.split(' ').filter(Boolean);
const lists = { given: words(givenNameList), surnames: words(surnameList), cities: words(placeList) };
const counts = {
  trainCount: 2_000,
  evalCount: 300,
  composedCount: 3_000,
  templateCount: 1_000,
  devCount: 300,
  shapeCount: 300,
};

// A double surname is two names joined by a hyphen; a given name may hold one itself.
const madeOf =
  (names: Set<string>) =>
  (w: string): boolean =>
    names.has(w) ||
    w
      .split('-')
      .some(
        (_, i, parts) => i > 0 && madeOf(names)(parts.slice(0, i).join('-')) && madeOf(names)(parts.slice(i).join('-')),
      );

describe('training sets', () => {
  const sets = trainingSets({ seed: 1729, lists, ...counts });
  it('the evaluation split is the one the gate rebuilds', () => {
    expect(sets.eval).toEqual(makeSplits({ seed: 1729, lists, ...counts }).eval);
  });

  it('no training text fills a held-out template', () => {
    const held = sets.heldOut.templates;
    expect(sets.dev.some(({ text }) => held.some((re) => re.test(text)))).toBe(true);
    expect(sets.train.filter(({ text }) => held.some((re) => re.test(text)))).toEqual([]);
  });

  it('a composed text that fills an avoided template is made again', () => {
    const random = rng(7);
    const fill = filler(random, { given: ['anna'], surnames: ['berg'], cities: ['oslo'] });
    const avoid = templates.map(templatePattern);
    const texts = composedTexts(random, fill, 5_000, avoid);
    expect(texts).toHaveLength(5_000);
    expect(texts.filter(({ text }) => avoid.some((re) => re.test(text)))).toEqual([]);
  });

  it('names are split: training names only in training, none of them held out', () => {
    const { train, dev, eval: held } = sets.heldOut.pools;
    for (const kind of ['given', 'surnames'] as const) {
      const heldOut = new Set([...dev[kind], ...held[kind]]);
      expect(train[kind].filter((n: string) => heldOut.has(n))).toEqual([]);
    }
    const trainNames = new Set([...train.given, ...train.surnames]);
    const capitalisedWords = ({ text, spans }: (typeof sets.train)[number]) =>
      spans
        .filter((s) => s.label === 'PERSON')
        .flatMap((s) => text.slice(s.start, s.end).split(' '))
        .filter((w) => /^\p{Lu}/u.test(w));
    const isTrainName = madeOf(trainNames);
    const strangers = sets.train.flatMap(capitalisedWords).filter((w) => !isTrainName(w.toLowerCase()));
    expect(strangers).toEqual([]);
  });

  it('every person span covers capitalised words of its text', () => {
    for (const { text, spans } of sets.train.slice(0, 2_000))
      for (const s of spans.filter((span) => span.label === 'PERSON'))
        expect(text.slice(s.start, s.end)).toMatch(/^\p{Lu}[\p{L}'’-]*(?: (?:[a-z]+ )*\p{Lu}[\p{L}'’-]*)*$/u);
  });
});

describe('held-out shapes', () => {
  const sets = trainingSets({ seed: 1729, lists, ...counts });
  const shapes = shapeTemplates.map(templatePattern);

  it('no training text fills a held-out shape, and every held-out text fills one', () => {
    expect(sets.shapes.filter(({ text }) => !shapes.some((re) => re.test(text)))).toEqual([]);
    expect(sets.train.filter(({ text }) => shapes.some((re) => re.test(text)))).toEqual([]);
    expect(shapeTemplates.filter((t) => templates.includes(t))).toEqual([]);
  });

  it('the words in their slots are none of the words training fills in', () => {
    const trained = new Set(Object.values(composedWords).flatMap((list) => list.map((w) => w.toLowerCase())));
    expect(Object.values(shapeWords).flatMap((list) => list.filter((w) => trained.has(w.toLowerCase())))).toEqual([]);
  });

  // That training holds none of these names is the split test's above.
  it('their people are the held-out names of the evaluation split', () => {
    const held = sets.heldOut.pools.eval;
    const isHeldName = madeOf(new Set([...held.given, ...held.surnames]));
    const people = sets.shapes.flatMap(({ text, spans }) =>
      spans.filter((s) => s.label === 'PERSON').flatMap((s) => text.slice(s.start, s.end).toLowerCase().split(' ')),
    );
    expect(people.length).toBeGreaterThan(100);
    expect(people.filter((w) => !isHeldName(w))).toEqual([]);
    expect(sets.shapes).toEqual(shapeSet({ seed: 1729, lists, count: counts.shapeCount }));
  });
});

describe('held-out template patterns', () => {
  it.each([
    ['Thanks, {G}!', 'Thanks, Anna Berg!', true],
    ['Thanks, {G}!', 'Thanks for the help!', false],
    ['{P} called this morning about the invoice.', 'Oh and Jan Olsen called this morning about the invoice.', true],
    ['{P} called this morning about the invoice.', 'Jan called this morning.', false],
    ['I owe {G} {M} for the concert tickets.', 'I owe Mira €40 for the concert tickets.', true],
    ['Dear {G}, thank you for your patience.', 'Dear Mira,\nthank you for your patience.', false],
  ])('%s against %j: %s', (template, text, matches) => {
    expect(templatePattern(template).test(text)).toBe(matches);
  });
});

describe('particles in composed names', () => {
  const spansOf = (text: string, parts: string[]) =>
    joinParticles(
      text,
      parts.map((p) => ({ start: text.indexOf(p), end: text.indexOf(p) + p.length, label: 'PERSON' })),
    ).map((s) => text.slice(s.start, s.end));

  it.each([
    ['Ask Anna van der Berg now', ['Anna', 'Berg'], ['Anna van der Berg']],
    ['Ask Anna de Berg now', ['Anna', 'Berg'], ['Anna de Berg']],
    ['Ask Anna and Berg now', ['Anna', 'Berg'], ['Anna', 'Berg']],
    ['Anna, de Berg', ['Anna', 'Berg'], ['Anna', 'Berg']],
  ])('%s', (text, parts, expected) => {
    expect(spansOf(text, parts)).toEqual(expected);
  });
});
