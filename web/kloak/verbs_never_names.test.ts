// A verb is never a finding: the word after a request and a clock time ("at 9 to call Anna") or
// after a request verb ("erinnere mich") is the action or its object, and the person is still
// found. Both with the rules alone and with the name model's stand-in.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber, type DetectorSpan } from './index';

const cases: Array<[string, string, string[]]> = [
  ['en', 'remind me tomorrow at 9 to call Anna', ['Anna']],
  ['en', 'remind me at 9 to text Anna', ['Anna']],
  ['en', 'remind me tomorrow at 9 to visit Anna', ['Anna']],
  ['en', 'remind me at 9 to email Anna about the keys', ['Anna']],
  ['en, lower case', 'remind me at 9 to call anna', ['anna']],
  ['en, capitals', 'Remind me at 9 to Call Anna', ['Anna']],
  ['de', 'erinnere mich morgen um 9 Anna anzurufen', ['Anna']],
  ['fr', 'à 9 h appelle Anna', ['Anna']],
  ['it', 'domani alle 9 chiama Anna', ['Anna']],
];

// The model's stand-in marks every word the rules also see as a name, verbs among them.
const spansFor = (text: string, words: string[]): DetectorSpan[] =>
  words.map((w) => {
    const start = text.indexOf(w);
    return { start, end: start + w.length, type: 'PERSON_NAME', confidence: 0.9 };
  });

describe('a verb is never a finding', () => {
  it.each(cases)('%s: %s', (_lang, text, names) => {
    const vault = new PlaceholderVault('c');
    const rules = new Scrubber().collect(text, vault, defaultViewSettings).map((f) => f.original);
    expect(rules).toEqual(names);
    const verb = text.split(' ').find((w) => /^(?:call|text|visit|email|Call|appelle|chiama)$/.test(w));
    const withModel = new Scrubber()
      .collect(text, vault, defaultViewSettings, spansFor(text, verb ? [verb, names[0]] : [names[0]]))
      .map((f) => f.original);
    expect(withModel).toEqual(names);
  });

  it('a given name that is also a verb stays a name when it is written as one', () => {
    const text = 'Please ask Sage Quellby to sign';
    expect(new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings).map((f) => f.original)).toEqual(
      ['Sage Quellby'],
    );
  });
});
