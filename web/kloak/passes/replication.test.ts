// The further mentions a found name is copied onto: its given name alone or with the surname
// found with it, never the given name of another full name or of a work.
import { describe, expect, it } from 'vitest';
import { nameReplication } from './replication';
import { finding } from './name_finding';

// [language, text, the name found first, the copies made]
const cases: Array<[string, string, string, string[]]> = [
  ['nb', 'Henrik Berg kommer. Etterpå kom Henrik tilbake.', 'Henrik Berg', ['Henrik']],
  ['nb', 'Henrik Berg kommer. Vi går forbi Henrik Wergelands statue.', 'Henrik Berg', []],
  ['es', 'Carmen Ruiz llega. Esta noche vemos Carmen Electra en el teatro.', 'Carmen Ruiz', []],
  ['sv', 'Astrid Berg kommer. Vi läser Astrid Lindgren, sa Astrid.', 'Astrid Berg', ['Astrid']],
  ['en', 'Oliver Hughes called. Oliver Hughes and Oliver will come.', 'Oliver Hughes', ['Oliver', 'Oliver']],
  // A surname found alone, copied onto a line start joined by "and" to a lower-case noun, is the word.
  ['da', 'Deltagere:\nAsk Strand\n\nRejsenoter: Strand og klitter hele vejen.', 'Strand', []],
  ['sv', 'Deltagare:\nAsk Berg\n\nSkolan: Berg och dalar i geografin.', 'Berg', []],
  ['da', 'Deltagere:\nAsk Strand\n\nStrand ringer i morgen. Strand og Ida kommer.', 'Strand', ['Strand', 'Strand']],
];

describe('name replication', () => {
  it.each(cases)('%s: %s', (_lang, text, name, copies) => {
    const found = [finding(text, text.indexOf(name), text.indexOf(name) + name.length, 0.86, 'cue')];
    expect(nameReplication(text, found).map((f) => f.original)).toEqual(copies);
  });
});
