// A street that names no street type ("Passeig de Gràcia", "Coolsingel", "Aker Brygge",
// "Øvre Slottsgate"), its house number, a comma, a postcode of one of the languages' shapes and
// the town: the postcode and the town tell an address where no type word does.
import { fullMonths } from './date_words';
import { isPlaceText } from './dictionaries';
import type { Finding } from './types';

// Four digits that read as a year ("Bijlage 2, 2020 Editie") are a postcode only before a town
// the place lists hold.
const yearLike = /^(?:19|20)\d{2}$/;

// A street word: capitalised (Æ, Ø and Å too), or a particle inside the name.
const streetWord = String.raw`\p{Lu}[\p{L}\p{M}'’.-]*`;
const particle = String.raw`(?:de|del|dels|de la|de les|la|les|van|von|der|den|het|'t|di|da|do|dos|das|degli|dei|delle|della|dal)`;
const street = String.raw`${streetWord}(?:[ \t]+(?:${particle}[ \t]+)?(?:[dl]['’])?${streetWord}){0,3}`;
const houseNumber = String.raw`\d{1,4}[a-zA-Z]?(?:[-/]\d{1,4}[a-zA-Z]?)?`;
// Five digits (de, fr, it, es), four and two capitals (nl), three and two digits (sv), four
// digits (da, nb), two and three digits (pl), four digits and an optional letter (pt: 1000-001).
const postcode = String.raw`(?<postcode>\d{5}|\d{4}[ \t]?[A-Z]{2}|\d{3}[ \t]\d{2}|\d{4}-\d{3}|\d{2}-\d{3}|\d{4})`;
const town = String.raw`(?<town>\p{Lu}[\p{L}\p{M}-]+(?:[ \t]+(?:am[ \t]+Main|an[ \t]+der[ \t]+\p{Lu}[\p{L}-]+|\p{Lu}[\p{L}\p{M}-]*))?)`;

const address = new RegExp(
  String.raw`(?<![\p{L}\p{N}])${street}[ \t]+${houseNumber},?[ \t]+${postcode}[ \t]+${town}(?![\p{L}\p{N}])`,
  'gu',
);

// A month before the street belongs to the sentence ("seit Mai Am Markt 3, …").
const leadingMonth = new RegExp(String.raw`^(?:${fullMonths})[ \t]+(?=\p{Lu})`, 'iu');

/** Street, number, postcode and town as one ADDRESS each. */
export function postcodeAddresses(text: string): Finding[] {
  if (!/\d[ \t,]+\d/.test(text)) return [];
  const out: Finding[] = [];
  for (const m of text.matchAll(address)) {
    const { postcode: code, town: place } = m.groups!;
    if (yearLike.test(code) && !isPlaceText(place.split(/[ \t]/)[0])) continue;
    const skip = leadingMonth.exec(m[0])?.[0].length ?? 0;
    out.push({
      start: m.index + skip,
      end: m.index + m[0].length,
      type: 'ADDRESS',
      confidence: 0.88,
      original: m[0].slice(skip),
      source: 'cue',
      proof: 'proven',
    });
  }
  return out;
}
