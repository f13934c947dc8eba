// A word that cues a name (a verb of meeting or calling) speaks only for its own sentence: the
// capitalised word that opens the next sentence or paragraph is no person for it.
import { describe, expect, it } from 'vitest';
import { ContextualDetector, PlaceholderVault, Scrubber, defaultViewSettings } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  ['en', 'We talk on Google Meet.\n\nTonight I read a book.', []],
  ['it', 'Ci colleghiamo su Google Meet.\n\nStasera rileggo un libro.', []],
  ['es', 'Hablamos por Google Meet.\n\nEsta semana leo un libro.', []],
  ['pt', 'Falamos no Google Meet.\n\nEsta semana leio um livro.', []],
  ['da', 'Vi ses på Google Meet.\n\nVi læser en bog.', []],
  ['en', 'I tried to call. Afterwards the office closed.', []],
  // The cue inside the sentence still finds the person.
  ['en', 'Yesterday I met Tamsin at the station.', ['Tamsin']],
  ['en', 'We talk on Google Meet. Tamsin called me later.', ['Tamsin']],
];

describe('a cue word speaks for its own sentence', () => {
  it.each(cases)('%s: %s', async (_lang, text, expected) => {
    const found = await new Scrubber().collectWithDetector(
      text,
      new PlaceholderVault('s'),
      defaultViewSettings,
      new ContextualDetector(),
    );
    expect(found.map((f) => f.original).sort()).toEqual(expected);
  });
});
