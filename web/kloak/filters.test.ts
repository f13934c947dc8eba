import { describe, expect, it } from 'vitest';
import { byFirstLetter } from './filters';

const matches = (source: string, text: string) =>
  [...text.matchAll(new RegExp(`(?<![\\p{L}])(?:the\\s+)?(?:${source})(?:'s)?(?![\\p{L}])`, 'giu'))].map((m) => [
    m.index,
    m[0],
  ]);

describe('byFirstLetter', () => {
  const places = String.raw`Virginia|Kansas|Missouri|New York|Nevada|New Jersey|Utah|West Virginia|Washington DC|Washington D\.C\.|United States of America|United States|USA|U\.S\.A\.|U\.S\.|North Dakota`;

  it.each([
    ['a longer name of the same start', 'West Virginia, then virginia'],
    ['the longest country first', "the United States of America's and the United States"],
    ['dotted forms', 'U.S.A. or U.S. or USA, Washington D.C. or WASHINGTON DC'],
    ['names run together', 'NevadaNew York, New Jerseyan, New  York'],
    ['case-folded letters', '\u212Aansas and Mi\u017F\u017Fouri'],
    ['after a hyphen or a digit', 'pro-Utah 4Kansas North-Dakota'],
    ['blanks after the article', 'the\n\tNevada the  Utah'],
  ])('finds what the plain alternation finds: %s', (_, text) => {
    expect(matches(byFirstLetter(places), text)).toEqual(matches(places, text));
  });

  it('refuses a word that opens with anything but a plain letter', () => {
    expect(() => byFirstLetter('Utah|(?:x)')).toThrow();
  });
});
