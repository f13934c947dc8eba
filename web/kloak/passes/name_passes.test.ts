import { describe, expect, it } from 'vitest';
import { collect } from '../collect';
import { dictionaryNamePass } from './dictionary_name_pass';
import { nameReplication, organizationReplication } from './replication';
import { labelledPersonFields, nameFields, salutationNames } from './salutations_and_fields';
import { selfIntroductions } from './self_introductions';
import { relationNames, selfNamingAnswer } from './self_naming_and_relations';
import { storeNames, storeStems } from './store_mentions';
import { isGivenName, isSurname } from '../dictionaries';
import { Scrubber } from '../scrubber';
import type { Finding } from '../types';
import { type CollectContext, collectContext } from '../collect_context';
import { PlaceholderVault } from '../vault';
import { defaultViewSettings } from '../view_settings';

const names = (found: Finding[]) => found.map((f) => [f.original, f.confidence]);

describe('dictionary name pass', () => {
  it.each([
    ['en: a request verb is a weak signal', 'ask Tamsin about the invoice', [['Tamsin', 0.8]]],
    ['en: a title makes a strong run', 'Mr Tamsin Quellby called', [['Tamsin Quellby', 0.86]]],
    ['en: no cue, not a listed given name', 'Quorvelle went home.', []],
    [
      'en: listed given names joined by and',
      'Anna and Lars went home.',
      [
        ['Anna', 0.8],
        ['Lars', 0.8],
      ],
    ],
    ['en: a greeting before a name at the start', 'Hi Ingrid,\nthanks for the file', [['Ingrid', 0.86]]],
    ['it: a greeting in Italian', 'Ciao Giulia, come stai?', [['Giulia', 0.86]]],
    ['fr: a name after a sign-off', 'Cordialement,\nMarc Dubois', [['Marc Dubois', 0.86]]],
    ['pl: an inflected given name after a request verb', 'Powiedz Annie, że przyjdę', [['Annie', 0.8]]],
    ['en: a relation word before the name', 'my sister Ysolde is late', [['Ysolde', 0.86]]],
    ['de: an unknown capitalised word after a request verb', 'frag Ysolde nach dem Termin', [['Ysolde', 0.8]]],
    ['de: a capitalised noun after a request verb is not taken', 'schreib Bescheid, wenn du da bist', []],
    ['nl: a field label', 'Voornaam: Ysolde', [['Ysolde', 0.86]]],
    ['sv: a naming phrase', 'Hej! Jag heter Ysolde Quellby.', [['Ysolde Quellby', 0.86]]],
    ['en: calendar words and assistants are never names', 'Ask Siri on Monday', []],
    // A given name that is also a word of the language, opening the sentence with no cue.
    ['pl: a word that is also a given name opens the sentence', 'Data tysiąc dwieście', []],
    [
      'pl: the same word after a cue is the name',
      'Zapytaj Data o fakturę, Data tysiąc',
      [
        ['Data', 0.8],
        ['Data', 0.8],
      ],
    ],
    ['de: a given name opening the sentence is still a name', 'Anna kommt morgen.', [['Anna', 0.8]]],
    // Given names joined by "and" name each other, also where both are ordinary words too.
    [
      'fr: two given names that are also words',
      'Pierre et Marie arrivent demain matin.',
      [
        ['Pierre', 0.8],
        ['Marie', 0.8],
      ],
    ],
    [
      'fr: a given name joined by and still names its partner',
      'Anna et Rose viennent demain.',
      [
        ['Anna', 0.8],
        ['Rose', 0.8],
      ],
    ],
  ])('%s', (_label, text, expected) => {
    expect(names(dictionaryNamePass(text))).toEqual(expected);
  });

  it('finds nothing in a text over 16,000 characters', () => {
    expect(dictionaryNamePass(`ask Tamsin ${'word '.repeat(3300)}`)).toEqual([]);
  });

  it.each([
    ['pl base form', 'Annie', ['pl'], true],
    ['hyphenated', 'Anna-Maria', [], true],
    ['nordic genitive', 'Ingrids', ['sv'], true],
    ['genitive outside the nordic languages', 'Ingrids', ['en'], false],
  ])('given-name rule: %s', (_label, word, languages, expected) => {
    expect(isGivenName(word, languages)).toBe(expected);
  });

  it('reads a Polish feminine surname back to its listed form', () => {
    expect(isSurname('Kowalska', ['pl'])).toBe(isSurname('Kowalski', ['pl']));
  });
});

describe('person cues', () => {
  it.each([
    ['ru self', 'Меня зовут Иван Петров.', 'Иван Петров', 0.93],
    ['ja title suffix', '田中さんに聞いて', '田中', 0.86],
    ['ko title suffix', '민준 씨에게 물어봐', '민준', 0.86],
    ['tr title', 'Ayşe Hanım geldi', 'Ayşe', 0.86],
    ['he greeting', 'שלום דנה, מה שלומך', 'דנה', 0.86],
  ])('self-introduction table: %s', (_label, text, name, confidence) => {
    expect(names(selfIntroductions(text))).toContainEqual([name, confidence]);
  });

  it('repeats a caseless-script name at its other mentions, 0.02 lower', () => {
    const found = selfIntroductions('我叫王伟。 王伟, 你好');
    expect(found.map((f) => [f.original, f.confidence])).toEqual([
      ['王伟', 0.93],
      ['王伟', 0.91],
    ]);
  });

  it.each([
    ['two names after Dear', 'Dear Tamsin and Ysolde,\nthanks', ['Tamsin', 'Ysolde']],
    ['a formal salutation alone', 'Geachte Quellby\nDank u', ['Quellby']],
    ['an informal one without punctuation', 'Hey Tamsin what is up', []],
  ])('salutations: %s', (_label, text, expected) => {
    expect(salutationNames(text).map((f) => f.original)).toEqual(expected);
  });

  it('name fields read a line and a Markdown table column', () => {
    const text = 'Name: Tamsin Quellby\n\n| Name | City |\n| --- | --- |\n| Ysolde Vorlanc | Lyon |';
    expect(nameFields(text).map((f) => f.original)).toEqual(['Tamsin Quellby', 'Ysolde Vorlanc']);
  });

  it.each([
    ['introduces itself', 'I am Tamsin Quellby, thanks', '', ['Tamsin Quellby']],
    ['answers a question for the name', 'Tamsin Quellby', 'Could you share your name?', ['Tamsin Quellby']],
    ['a bare name without the question', 'Tamsin Quellby', 'What is the weather?', []],
  ])('self-naming answer: %s', (_label, text, prior, expected) => {
    expect(selfNamingAnswer(text, prior).map((f) => f.original)).toEqual(expected);
  });

  it.each([
    ['en', 'my brother Ysolde called', 'Ysolde'],
    ['de', 'meine Schwester Ysolde kommt', 'Ysolde'],
    ['es', 'mi hermana Ysolde llega', 'Ysolde'],
  ])('relation names (%s)', (_label, text, name) => {
    expect(relationNames(text).map((f) => f.original)).toEqual([name]);
  });
});

describe('store mentions and replication', () => {
  const vault = () => {
    const v = new PlaceholderVault('c');
    v.put({
      placeholder: '[TOKEN_1]',
      original: 'Tamsin Quellby',
      type: 'PERSON_NAME',
      rehydratable: true,
      confidence: 0.9,
    });
    v.put({ placeholder: '[TOKEN_2]', original: 'Quellby', type: 'PERSON_NAME', rehydratable: true, confidence: 0.9 });
    return v;
  };

  it.each([
    ['an exact mention', 'Quellby said hi', [], ['Quellby']],
    ['inside a Latin word', 'Quellbyx said hi', [], []],
    ['the start of a longer name', 'Quellby Vorlanc said hi', [], []],
    ['a possessive is a stem', "Quellby's dog", ["Quellby's"], []],
  ])('%s', (_label, text, stems, exact) => {
    expect(storeNames(text, vault(), { givenNames: false }).map((f) => f.original)).toEqual(exact);
    expect(storeStems(text, vault(), { givenNames: false }).map((f) => f.original)).toEqual(stems);
  });

  it('the given name of one stored full name counts in aggressive mode', () => {
    expect(storeNames('Tamsin called', vault(), { givenNames: true }).map((f) => f.original)).toEqual(['Tamsin']);
    expect(storeNames('Tamsin called', vault(), { givenNames: false })).toEqual([]);
  });

  it('replicates a given name at every further mention, 0.02 lower', () => {
    const text = 'Mr Tamsin Quellby wrote. Later Tamsin called again.';
    const found: Finding[] = [
      { start: 3, end: 17, type: 'PERSON_NAME', confidence: 0.86, original: 'Tamsin Quellby', source: 'cue' },
    ];
    expect(names(nameReplication(text, found))).toEqual([['Tamsin', 0.84]]);
  });

  it('replicates an organisation without its legal form and by its first word', () => {
    const text = 'Harbourline Freight GmbH wrote. Harbourline Freight and Harbourline agree.';
    const found: Finding[] = [
      {
        start: 0,
        end: 24,
        type: 'ORGANIZATION',
        confidence: 0.88,
        original: 'Harbourline Freight GmbH',
        source: 'cue',
      },
    ];
    expect(organizationReplication(text, found).map((f) => f.original)).toEqual(['Harbourline Freight', 'Harbourline']);
  });
});

describe('long texts', () => {
  const filler = (n: number) => 'the meeting notes were shared with the team again '.repeat(n);

  it('"ask Ysolde" at offset 16,500 of a 17,000-character text is masked', async () => {
    const head = filler(400).slice(0, 16_500);
    const text = `${head}ask Ysolde ${filler(20)}`.slice(0, 17_000);
    expect(text.indexOf('Ysolde')).toBe(16_504);
    const scrubber = new Scrubber();
    const sync = scrubber.scrub(text, new PlaceholderVault('a'), defaultViewSettings);
    const viaDetector = await scrubber.scrubWithDetector(
      text,
      new PlaceholderVault('b'),
      defaultViewSettings,
      undefined,
    );
    for (const payload of [sync, viaDetector]) {
      expect(payload.scrubbed).not.toContain('Ysolde');
      expect(payload.scrubbed).toContain('ask [TOKEN_');
    }
  });

  it('each later mention of a name found in an earlier piece is masked too', () => {
    const text = `Dear Ysolde Vorlanc,\n${filler(400)} Ysolde agreed.`;
    expect(text.length).toBeGreaterThan(16_000);
    const found = collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(found.filter((f) => f.original.startsWith('Ysolde')).length).toBe(2);
  });
});

// A pair of words is looked up as a public name only when one of them can begin or name one, so
// every kind of public pair is shown here beside a private one.
describe('dictionary name pass and public pairs', () => {
  it.each([
    ['a public figure by the list of figures', 'ask Hillary Clinton about it', []],
    ['a public entity by the list of entities', 'ask Real Madrid about it', []],
    ['a winery by its first word', 'ask Domaine Leflaive for the wine list', []],
    ['a winery by its second word', 'ask Marta Vineyard about the harvest', []],
    ['a league beside a private name', 'ask Lisa about the Premier League', ['Lisa']],
    ['a private pair', 'ask Leon Sterling about it', ['Leon Sterling']],
  ])('%s', (_, text, found) => {
    expect(dictionaryNamePass(text).map((f) => f.original)).toEqual(found);
  });
});

// The pass reads the characters around a word in place and cuts out its left context only when
// a token before it is not a whole word: each row sits on one side of that line or the other.
describe('dictionary name pass: cues read in place', () => {
  it.each([
    ['a naming phrase of whole words', 'My  Name\tIs Ysolde Quellby', [['Ysolde Quellby', 0.86]]],
    ['a phrase cut by a no-break space', 'my name\u00a0is Ysolde Quellby', [['Ysolde Quellby', 0.8]]],
    ['a phrase after an opening bracket', '(my name is Ysolde Quellby', [['Ysolde Quellby', 0.8]]],
    ['a phrase with a comma before the name', 'my name is, Ysolde Quellby', [['Ysolde Quellby', 0.8]]],
    ['a phrase with an elision', "je m'appelle Ysolde Quellby", [['Ysolde Quellby', 0.86]]],
    ['a phrase of four words', 'in the name of Ysolde Quellby', [['Ysolde Quellby', 0.86]]],
    [
      'a phrase whose first word runs on',
      'xin the name of Ysolde Quellby',
      [
        ['xin', 0.8],
        ['Ysolde Quellby', 0.8],
      ],
    ],
    ['a request joined by a carriage return', 'please reply\rto Ysolde about it', [['Ysolde', 0.8]]],
    ['a naming phrase whose last word takes a comma', 'they called me, Ysolde said', [['Ysolde', 0.8]]],
    ['a request word and a colon', 'ring: Ysolde', [['Ysolde', 0.8]]],
    ['a label and its colon', 'First  name : Ysolde', [['Ysolde', 0.86]]],
    ['a label with tabs', 'first name\t:\tYsolde', [['Ysolde', 0.86]]],
    ['a label after a hyphen', 'e-name: Ysolde', [['Ysolde', 0.86]]],
    ['a label after a full stop', 'no. surname: Ysolde', [['Ysolde', 0.86]]],
    ['a label run on by a letter beyond the BMP', '\u{1D400}name: Ysolde', [['Ysolde', 0.8]]],
    ['a label after a dotted capital I', 'İname: Ysolde', [['Ysolde', 0.86]]],
    ['a label of two words and a tab', 'Card  holder:\tYsolde', [['Ysolde', 0.86]]],
    ['a label in capitals', 'NAME: Ysolde', [['Ysolde', 0.86]]],
    ['a word before the colon that ends no label', 'Your surname, please: Ysolde', [['Ysolde', 0.8]]],
    ['a relation word after a comma and an article', 'Ysolde, the sister, called', [['Ysolde', 0.86]]],
    ['a label at the end of a long line', 'a very long line of plain words then surname: Ysolde', [['Ysolde', 0.86]]],
    ['a greeting after blanks', '  Hi Ysolde, thanks', [['Ysolde', 0.86]]],
    ['a greeting after a question', 'Done? Hi Ysolde, thanks', [['Ysolde', 0.86]]],
    ['a greeting after a line break and a blank', 'ok\n Hi Ysolde, thanks', [['Ysolde', 0.86]]],
    ['a greeting inside a sentence', 'Well said hi Ysolde, thanks', [['Ysolde', 0.8]]],
    ['a dotted title in capitals', 'SIG.RA Rossi ha chiamato', [['Rossi', 0.86]]],
    ['a dotted title ending in ª', 'la Sr.ª Almeida ligou', [['Almeida', 0.86]]],
    ['a dotted title and a tab', 'dott.ssa\tVerdi arriva', [['Verdi', 0.86]]],
    ['an amount to a name in capitals', 'send 50 € TO Ysolde today', [['Ysolde', 0.8]]],
    ['an amount and a no-break space', 'schick 50 € an\u00a0Ysolde heute', [['Ysolde', 0.8]]],
    ['a title with a full stop and two blanks', 'Mr.  Quellby called', [['Quellby', 0.86]]],
    ['a full stop before the name, not the title', 'Dr .Quellby called', []],
    ['a dash line before a name', 'Thanks for all\n- Ysolde\n', [['Ysolde', 0.86]]],
    ['a sign-off and an indented name', 'Best regards,\n    Ysolde Quellby', [['Ysolde Quellby', 0.86]]],
    ['a sign-off and a carriage return', 'Kind regards\r\nYsolde', [['Ysolde', 0.86]]],
    [
      'a name copied onto its lower-case mentions',
      'anna came. Anna was late. anna left',
      [
        ['anna', 0.8],
        ['Anna', 0.8],
        ['anna', 0.8],
      ],
    ],
  ])('%s', (_label, text, expected) => {
    expect(names(dictionaryNamePass(text))).toEqual(expected);
  });
});

describe('replication within one collect', () => {
  const text = 'Mr Tamsin Quellby wrote to Harbourline Freight GmbH. Later Tamsin called Harbourline.';
  const found: Finding[] = [
    { start: 27, end: 51, type: 'ORGANIZATION', confidence: 0.88, original: 'Harbourline Freight GmbH', source: 'cue' },
    { start: 3, end: 17, type: 'PERSON_NAME', confidence: 0.86, original: 'Tamsin Quellby', source: 'cue' },
  ];
  const replicated = (list: Finding[], ctx?: CollectContext) => [
    ...nameReplication(text, list, ctx),
    ...organizationReplication(text, list, ctx),
  ];

  it.each([
    ['start first', [...found].sort((a, b) => a.start - b.start)],
    ['start last, as merged', found],
  ])('finds the same mentions with the findings %s, and again when asked twice', (_label, list) => {
    const alone = replicated(list);
    expect(alone.map((f) => f.original)).toEqual(['Tamsin', 'Harbourline']);
    const ctx = collectContext(text);
    expect([replicated(list, ctx), replicated(list, ctx)]).toEqual([alone, alone]);
  });
});

// A field's name is read in place from the label, up to the end of its line (\n or \r\n).
describe('labelled fields read in place', () => {
  it.each([
    ['a name in capitals on the line after', 'Patient:\r\nMARTA OKONKWO\r\nnext', [['MARTA OKONKWO', 0.9]], []],
    ['a line after that is not in capitals', 'Patient:\nMarta Okonkwo\nnext', [], []],
    [
      'a surname first and a carriage return',
      'Nom :   Dupont, Marie\r\nAdresse',
      [['Dupont, Marie', 0.9]],
      [['Dupont, Marie', 0.9]],
    ],
    ['a lone carriage return ending the name', 'client: Van der Berg\rJohn', [['Van der Berg', 0.9]], []],
    ['a name at the end of the text', 'name: Ysolde\r', [['Ysolde', 0.9]], [['Ysolde', 0.9]]],
    [
      'two fields on lines of their own',
      'Name: Marta Okonkwo\r\nName: Piet de Vries',
      [
        ['Marta Okonkwo', 0.9],
        ['Piet de Vries', 0.9],
      ],
      [
        ['Marta Okonkwo', 0.9],
        ['Piet de Vries', 0.9],
      ],
    ],
    ['a table cell', '| Name | Age |\n|---|---|\n| Ysolde Quellby | 40 |\r\n', [], [['Ysolde Quellby', 0.9]]],
  ])('%s', (_label, text, labelled, fields) => {
    expect(names(labelledPersonFields(text))).toEqual(labelled);
    expect(names(nameFields(text))).toEqual(fields);
  });

  it.each([
    ['a Turkish title after a name', 'Yusuf Bey geldi', [['Yusuf', 0.86]]],
    ['a Turkish title with a dotless i', 'Ayşe Hanım ile', [['Ayşe', 0.86]]],
  ])('self-introductions: %s', (_label, text, expected) => {
    expect(names(selfIntroductions(text))).toEqual(expected);
  });
});
