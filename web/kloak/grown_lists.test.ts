// The occupations and organisation kinds grown from WordNet: the trades and kinds it names are
// known, a word that is also a name or an everyday word is not, and a job title made of them
// under a signature is kept.
import { describe, expect, it } from 'vitest';
import { isOccupation, isOrganizationKind } from './dictionaries';
import { PlaceholderVault, Scrubber, defaultViewSettings } from './index';

describe('occupations and organisation kinds from WordNet', () => {
  it.each([
    ['upholsterer', true],
    ['cartographer', true],
    ['stevedore', true],
    ['aeronautical engineer', true],
    // Names the lists hold, so a job-title reading never takes a person.
    ['mason', false],
    ['cooper', false],
  ])('occupation %s: %s', (word, expected) => {
    expect(isOccupation(word)).toBe(expected);
  });

  it.each([
    ['brokerage', true],
    ['conservatory', true],
    ['dealership', true],
    ['house', false],
    ['party', false],
    ['el', false],
  ])('organisation kind %s: %s', (word, expected) => {
    expect(isOrganizationKind(word)).toBe(expected);
  });

  it.each([
    ['en', 'Thanks.\n\nBest regards,\nTamsin Quellby\nSenior Cartographer', ['Tamsin Quellby']],
    ['en', 'Thanks.\n\nKind regards,\nAnna Berg\nChief Upholsterer', ['Anna Berg']],
  ])('%s: a job title of a grown occupation under a signature is kept', (_lang, text, expected) => {
    const found = new Scrubber().collect(text, new PlaceholderVault('g'), defaultViewSettings);
    expect(found.map((f) => f.original)).toEqual(expected);
  });
});
