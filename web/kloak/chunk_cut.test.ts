// Texts longer than the full pipeline's limit are read in pieces. A value must never be split by
// a cut: a two-word name slid over every offset around each cut is masked whole, and a text read
// in pieces gives the same placeholders as the same text read whole.
import { describe, expect, it } from 'vitest';
import { chunkBounds, collectInPieces, fullPipelineLimit } from './collect';
import { Scrubber } from './scrubber';
import { applyAndSeal } from './apply_and_seal';
import { acceptFinding } from './policy';
import { webChatContextualDetector } from './name_finders';
import { PlaceholderVault } from './vault';
import { defaultViewSettings } from './view_settings';

const filler: Record<string, string[]> = {
  en: [
    'The quarterly figures were checked twice before the board meeting.',
    'Shipping costs rose again, so the warehouse team changed its carrier.',
    'Nothing in the audit needs your signature this week.',
    'We moved the archive boxes to the second floor on Tuesday.',
  ],
  de: [
    'Die Quartalszahlen wurden vor der Sitzung zweimal geprüft.',
    'Die Versandkosten sind wieder gestiegen, deshalb wechselt das Lager den Spediteur.',
    'Für die Prüfung brauchen wir diese Woche keine Unterschrift von Ihnen.',
    'Die Archivkisten stehen seit Dienstag im zweiten Stock.',
  ],
  fr: [
    'Les chiffres du trimestre ont été vérifiés deux fois avant la réunion.',
    "Les frais d'envoi ont encore augmenté, alors l'entrepôt change de transporteur.",
    "L'audit ne demande aucune signature de votre part cette semaine.",
    'Les cartons des archives sont au deuxième étage depuis mardi.',
  ],
  pl: [
    'Dane kwartalne sprawdzono dwa razy przed posiedzeniem zarządu.',
    'Koszty wysyłki znowu wzrosły, więc magazyn zmienia przewoźnika.',
    'W tym tygodniu audyt nie wymaga Twojego podpisu.',
    'Pudła z archiwum stoją od wtorku na drugim piętrze.',
  ],
};

const namedSentence: Record<string, [string, string]> = {
  en: ['Please ask Oluwaseun Adebayo about the audit. ', 'Oluwaseun Adebayo'],
  de: ['Bitte frag Jonas Hoffmann nach dem Prüfbericht. ', 'Jonas Hoffmann'],
  fr: ["Demande à Camille Lefebvre le rapport d'audit. ", 'Camille Lefebvre'],
  pl: ['Zapytaj Tomasz Nowak o raport z audytu. ', 'Tomasz Nowak'],
};

function prose(lang: string, length: number): string {
  let out = '';
  for (let i = 0; out.length < length; i++) out += `${filler[lang][i % filler[lang].length]} `;
  // End on a whole sentence so the text reads as written.
  return out.slice(0, out.lastIndexOf('. ', length) + 2);
}

// Start offsets for the sentence that put the name's first and last character on both sides of
// every cut of the text (the cuts the engine makes and those of a plain 16,000-character rule).
function offsetsAround(base: string, sentence: string, name: string): number[] {
  const nameAt = sentence.indexOf(name);
  const cuts = new Set<number>(
    chunkBounds(base)
      .slice(1)
      .map(([start]) => start),
  );
  for (let c = fullPipelineLimit; c < base.length; c += fullPipelineLimit) cuts.add(c);
  const starts = new Set<number>();
  for (const cut of cuts)
    for (let nameStart = cut - name.length - 2; nameStart <= cut + 2; nameStart++) starts.add(nameStart - nameAt);
  return [...starts].filter((s) => s > 0 && s < base.length).sort((a, b) => a - b);
}

// The offsets at which either word of the name is left in the scrubbed text.
async function leaksAround(lang: string, length: number): Promise<number[]> {
  const [sentence, name] = namedSentence[lang];
  const base = prose(lang, length);
  const leaks: number[] = [];
  for (const start of offsetsAround(base, sentence, name)) {
    const text = `${base.slice(0, start)} ${sentence}${base.slice(start)}`;
    const payload = await new Scrubber().scrubWithDetector(
      text,
      new PlaceholderVault('cut'),
      defaultViewSettings,
      webChatContextualDetector,
      { failClosed: false },
    );
    if (name.split(' ').some((word) => payload.scrubbed.includes(word))) leaks.push(start);
  }
  return leaks;
}

describe('a name across a cut of a long text', () => {
  it.each(Object.keys(namedSentence))(
    '%s: a two-word name slid over every offset around the cut of a 19,000-character text is masked whole',
    async (lang) => expect(await leaksAround(lang, 19_000)).toEqual([]),
    240_000,
  );

  it('en: the same around both cuts of a 40,000-character text', async () => {
    expect(await leaksAround('en', 40_000)).toEqual([]);
  }, 240_000);
});

describe('a text read in pieces', () => {
  const people = ['Tamsin Quellby', 'Ansel Vorlanc', 'Oluwaseun Adebayo', 'Wiebke Hartmann'];
  const base = (() => {
    let out = '';
    for (let i = 0; out.length < 9_000; i++) {
      out += `${filler.en[i % 4]} `;
      if (i % 7 === 3) out += `Please ask ${people[Math.floor(i / 7) % people.length]} about the invoice. `;
      if (i % 11 === 5) out += `Mail ${people[i % people.length].split(' ')[0].toLowerCase()}@example.org today. `;
    }
    return out;
  })();

  const maskedWhole = (text: string) =>
    new Scrubber().scrub(text, new PlaceholderVault('whole'), defaultViewSettings, [], { failClosed: false }).scrubbed;
  const maskedInPieces = (text: string, limit: number) => {
    const vault = new PlaceholderVault('pieces');
    const found = collectInPieces(text, vault, defaultViewSettings, [], {}, {}, limit);
    const accepted = found.filter((f) => acceptFinding(f, { publicLit: false }));
    return applyAndSeal(text, accepted, vault, defaultViewSettings, false).scrubbed;
  };

  it.each([2_500, 4_000])(
    'in pieces of %d characters, with a name slid over every cut, gives the same masked text as read whole',
    (limit) => {
      const [sentence, name] = namedSentence.en;
      const nameAt = sentence.indexOf(name);
      const differ: number[] = [];
      for (const [cut] of chunkBounds(base, limit).slice(1))
        for (let nameStart = cut - name.length - 2; nameStart <= cut + 2; nameStart++) {
          const start = nameStart - nameAt;
          const text = `${base.slice(0, start)} ${sentence}${base.slice(start)}`;
          if (maskedInPieces(text, limit) !== maskedWhole(text)) differ.push(start);
        }
      expect(differ).toEqual([]);
    },
    120_000,
  );
});
