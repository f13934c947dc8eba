// Dates of birth in words for the tuning part of the class corpus: every day of a month (first
// to thirty-first, in the form each language writes before a month), a year in digits or in the
// words people write it with, and the orders and marks of each language. Made up at random.

const units = {
  en: ['', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'],
  de: ['', 'ein', 'zwei', 'drei', 'vier', 'fünf', 'sechs', 'sieben', 'acht', 'neun'],
  fr: ['', 'un', 'deux', 'trois', 'quatre', 'cinq', 'six', 'sept', 'huit', 'neuf'],
  it: ['', 'uno', 'due', 'tre', 'quattro', 'cinque', 'sei', 'sette', 'otto', 'nove'],
  es: ['', 'uno', 'dos', 'tres', 'cuatro', 'cinco', 'seis', 'siete', 'ocho', 'nueve'],
  pt: ['', 'um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove'],
  nl: ['', 'een', 'twee', 'drie', 'vier', 'vijf', 'zes', 'zeven', 'acht', 'negen'],
  sv: ['', 'ett', 'två', 'tre', 'fyra', 'fem', 'sex', 'sju', 'åtta', 'nio'],
  da: ['', 'en', 'to', 'tre', 'fire', 'fem', 'seks', 'syv', 'otte', 'ni'],
  nb: ['', 'en', 'to', 'tre', 'fire', 'fem', 'seks', 'sju', 'åtte', 'ni'],
};
const tens = {
  en: { 5: 'fifty', 6: 'sixty', 7: 'seventy', 8: 'eighty', 9: 'ninety' },
  de: { 5: 'fünfzig', 6: 'sechzig', 7: 'siebzig', 8: 'achtzig', 9: 'neunzig' },
  fr: { 5: 'cinquante', 6: 'soixante', 7: 'soixante', 8: 'quatre-vingt', 9: 'quatre-vingt' },
  it: { 5: 'cinquanta', 6: 'sessanta', 7: 'settanta', 8: 'ottanta', 9: 'novanta' },
  es: { 5: 'cincuenta', 6: 'sesenta', 7: 'setenta', 8: 'ochenta', 9: 'noventa' },
  pt: { 5: 'cinquenta', 6: 'sessenta', 7: 'setenta', 8: 'oitenta', 9: 'noventa' },
  nl: { 5: 'vijftig', 6: 'zestig', 7: 'zeventig', 8: 'tachtig', 9: 'negentig' },
  sv: { 5: 'femtio', 6: 'sextio', 7: 'sjuttio', 8: 'åttio', 9: 'nittio' },
  da: { 5: 'halvtreds', 6: 'tres', 7: 'halvfjerds', 8: 'firs', 9: 'halvfems' },
  nb: { 5: 'femti', 6: 'seksti', 7: 'sytti', 8: 'åtti', 9: 'nitti' },
};
const frTeens = ['dix', 'onze', 'douze', 'treize', 'quatorze', 'quinze', 'seize', 'dix-sept', 'dix-huit', 'dix-neuf'];

// The last two digits of a year (50-99) or a small number (1-9) in words.
function tail(lang, n) {
  const t = Math.floor(n / 10);
  const u = n % 10;
  if (t === 0) return units[lang][u];
  switch (lang) {
    case 'en':
      return u ? `${tens.en[t]}-${units.en[u]}` : tens.en[t];
    case 'de':
      return u ? `${units.de[u]}und${tens.de[t]}` : tens.de[t];
    case 'nl': {
      const joined = u ? `${units.nl[u]}${/[ae]$/.test(units.nl[u]) ? 'ën' : 'en'}${tens.nl[t]}` : tens.nl[t];
      return joined;
    }
    case 'fr':
      if (t === 7 || t === 9) return `${tens.fr[t]}-${frTeens[u]}`.replace('soixante-onze', 'soixante et onze');
      if (u === 1 && t !== 8) return `${tens.fr[t]} et un`;
      return u ? `${tens.fr[t]}-${units.fr[u]}` : t === 8 ? 'quatre-vingts' : tens.fr[t];
    case 'it': {
      const ten = u === 1 || u === 8 ? tens.it[t].slice(0, -1) : tens.it[t];
      return u ? `${ten}${u === 3 ? 'tré' : units.it[u]}` : tens.it[t];
    }
    case 'es':
      return u ? `${tens.es[t]} y ${units.es[u]}` : tens.es[t];
    case 'pt':
      return u ? `${tens.pt[t]} e ${units.pt[u]}` : tens.pt[t];
    case 'sv':
      return `${tens.sv[t]}${units.sv[u]}`;
    case 'da':
      return u ? `${units.da[u]}og${tens.da[t]}` : tens.da[t];
    case 'nb':
      return `${tens.nb[t]}${units.nb[u]}`;
    default:
      return String(n);
  }
}

const plOrdinalTens = {
  5: 'pięćdziesiątego',
  6: 'sześćdziesiątego',
  7: 'siedemdziesiątego',
  8: 'osiemdziesiątego',
  9: 'dziewięćdziesiątego',
};
const plOrdinalUnits = [
  '',
  'pierwszego',
  'drugiego',
  'trzeciego',
  'czwartego',
  'piątego',
  'szóstego',
  'siódmego',
  'ósmego',
  'dziewiątego',
];

/** A year from 1950 to 2009 in the words of the language, in one of the ways people write it. */
export function yearWords(rand, lang, year) {
  const n = year % 100;
  const modern = year >= 2000;
  const alt = rand() < 0.5;
  switch (lang) {
    case 'en':
      if (modern) return n ? `two thousand${alt ? ' and' : ''} ${tail('en', n)}` : 'two thousand';
      return alt ? `nineteen hundred and ${tail('en', n)}` : `nineteen ${tail('en', n)}`;
    case 'de':
      return modern ? `zweitausend${tail('de', n)}` : `neunzehnhundert${alt ? '' : ' '}${tail('de', n)}`;
    case 'fr':
      if (modern) return n ? `deux mille ${tail('fr', n)}` : 'deux mille';
      return `${alt ? 'dix-neuf cent' : 'mille neuf cent'} ${tail('fr', n)}`;
    case 'it':
      // The o of "cento" falls before "ottanta": millenovecentottanta.
      return modern
        ? `duemila${tail('it', n)}`
        : `millenovecent${tail('it', n).startsWith('o') ? '' : 'o'}${tail('it', n)}`;
    case 'es':
      return modern ? `dos mil${n ? ` ${tail('es', n)}` : ''}` : `mil novecientos ${tail('es', n)}`;
    case 'pt':
      return modern ? `dois mil${n ? ` e ${tail('pt', n)}` : ''}` : `mil novecentos e ${tail('pt', n)}`;
    case 'nl':
      return modern ? `tweeduizend${tail('nl', n)}` : `negentienhonderd${tail('nl', n)}`;
    case 'sv':
      return modern ? `tvåtusen${tail('sv', n)}` : `nittonhundra${tail('sv', n)}`;
    case 'da':
      return modern ? `totusind${n ? ` og ${tail('da', n)}` : ''}` : `nitten hundrede og ${tail('da', n)}`;
    case 'nb':
      return modern
        ? `totusen${n ? `og${tail('nb', n)}` : ''}`
        : alt
          ? `nittenhundreog${tail('nb', n)}`
          : `nitten ${tail('nb', n)}`;
    case 'pl': {
      if (modern) return n ? `dwa tysiące ${plOrdinalUnits[n]} roku` : 'dwutysięcznego roku';
      const t = Math.floor(n / 10);
      const u = n % 10;
      return `tysiąc dziewięćset ${plOrdinalTens[t]}${u ? ` ${plOrdinalUnits[u]}` : ''} roku`;
    }
    default:
      return String(year);
  }
}

const enOrdinals =
  'first second third fourth fifth sixth seventh eighth ninth tenth eleventh twelfth thirteenth fourteenth fifteenth sixteenth seventeenth eighteenth nineteenth twentieth'.split(
    ' ',
  );
const deOrdinals =
  'ersten zweiten dritten vierten fünften sechsten siebten achten neunten zehnten elften zwölften dreizehnten vierzehnten fünfzehnten sechzehnten siebzehnten achtzehnten neunzehnten zwanzigsten'.split(
    ' ',
  );
const nlOrdinals =
  'eerste tweede derde vierde vijfde zesde zevende achtste negende tiende elfde twaalfde dertiende veertiende vijftiende zestiende zeventiende achttiende negentiende twintigste'.split(
    ' ',
  );
const svOrdinals =
  'första andra tredje fjärde femte sjätte sjunde åttonde nionde tionde elfte tolfte trettonde fjortonde femtonde sextonde sjuttonde artonde nittonde tjugonde'.split(
    ' ',
  );
const daOrdinals =
  'første anden tredje fjerde femte sjette syvende ottende niende tiende ellevte tolvte trettende fjortende femtende sekstende syttende attende nittende tyvende'.split(
    ' ',
  );
const nbOrdinals =
  'første andre tredje fjerde femte sjette sjuende åttende niende tiende ellevte tolvte trettende fjortende femtende sekstende syttende attende nittende tjuende'.split(
    ' ',
  );
const plOrdinals =
  'pierwszego drugiego trzeciego czwartego piątego szóstego siódmego ósmego dziewiątego dziesiątego jedenastego dwunastego trzynastego czternastego piętnastego szesnastego siedemnastego osiemnastego dziewiętnastego dwudziestego'.split(
    ' ',
  );
const frCardinals =
  'premier deux trois quatre cinq six sept huit neuf dix onze douze treize quatorze quinze seize dix-sept dix-huit dix-neuf vingt'.split(
    ' ',
  );
const itCardinals =
  'primo due tre quattro cinque sei sette otto nove dieci undici dodici tredici quattordici quindici sedici diciassette diciotto diciannove venti'.split(
    ' ',
  );
const esCardinals =
  'primero dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce quince dieciséis diecisiete dieciocho diecinueve veinte'.split(
    ' ',
  );
const ptCardinals =
  'primeiro dois três quatro cinco seis sete oito nove dez onze doze treze catorze quinze dezasseis dezassete dezoito dezanove vinte'.split(
    ' ',
  );

/** The day (1-31) in the words a date of birth writes before the month. */
export function dayWords(lang, day) {
  const u = day % 10;
  if (day <= 20) {
    const lists = {
      en: enOrdinals,
      de: deOrdinals,
      fr: frCardinals,
      it: itCardinals,
      es: esCardinals,
      pt: ptCardinals,
      nl: nlOrdinals,
      sv: svOrdinals,
      da: daOrdinals,
      nb: nbOrdinals,
      pl: plOrdinals,
    };
    return lists[lang][day - 1];
  }
  const thirty = day >= 30;
  switch (lang) {
    case 'en':
      return u ? `${thirty ? 'thirty' : 'twenty'}-${enOrdinals[u - 1]}` : thirty ? 'thirtieth' : 'twentieth';
    case 'de':
      return `${u ? `${u === 1 ? 'ein' : units.de[u]}und` : ''}${thirty ? 'dreißigsten' : 'zwanzigsten'}`;
    case 'fr':
      return u === 1
        ? `${thirty ? 'trente' : 'vingt'} et un`
        : `${thirty ? 'trente' : 'vingt'}${u ? `-${units.fr[u]}` : ''}`;
    case 'it':
      return `${thirty ? 'trent' : 'vent'}${u === 1 || u === 8 ? '' : thirty ? 'a' : 'i'}${u === 3 ? 'tré' : u ? units.it[u] : ''}`;
    case 'es':
      return thirty
        ? u
          ? 'treinta y uno'
          : 'treinta'
        : `veinti${['', 'uno', 'dós', 'trés', 'cuatro', 'cinco', 'séis', 'siete', 'ocho', 'nueve'][u]}`;
    case 'pt':
      return `${thirty ? 'trinta' : 'vinte'}${u ? ` e ${units.pt[u]}` : ''}`;
    case 'nl':
      return `${u ? `${units.nl[u]}${/[ae]$/.test(units.nl[u]) ? 'ën' : 'en'}` : ''}${thirty ? 'dertigste' : 'twintigste'}`;
    case 'sv':
      return u ? `${thirty ? 'trettio' : 'tjugo'}${svOrdinals[u - 1]}` : thirty ? 'trettionde' : 'tjugonde';
    case 'da':
      return u ? `${units.da[u]}og${thirty ? 'tredivte' : 'tyvende'}` : thirty ? 'tredivte' : 'tyvende';
    case 'nb':
      return u ? `${thirty ? 'tretti' : 'tjue'}${nbOrdinals[u - 1]}` : thirty ? 'trettiende' : 'tjuende';
    case 'pl':
      return `${thirty ? 'trzydziestego' : 'dwudziestego'}${u ? ` ${plOrdinals[u - 1]}` : ''}`;
    default:
      return String(day);
  }
}

const capital = (s) => s.charAt(0).toUpperCase() + s.slice(1);
const daysIn = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

/** A date of birth with its day and year each in digits or words, in the language's order. */
export function dateOfBirthInWords(rand, lang, months) {
  const month = Math.floor(rand() * 12);
  const day = 1 + Math.floor(rand() * daysIn[month]);
  const year = 1950 + Math.floor(rand() * 60);
  const name = months[lang][month];
  const inWords = rand() < 0.6;
  const y = rand() < 0.3 ? yearWords(rand, lang, year) : String(year);
  const d = inWords ? dayWords(lang, day) : undefined;
  const shape = rand();
  switch (lang) {
    case 'en': {
      if (d) return shape < 0.6 ? `the ${d} of ${name} ${y}` : `${name} ${d}, ${y}`;
      const suffix =
        day % 10 === 1 && day !== 11
          ? 'st'
          : day % 10 === 2 && day !== 12
            ? 'nd'
            : day % 10 === 3 && day !== 13
              ? 'rd'
              : 'th';
      return shape < 0.4
        ? `the ${day}${suffix} of ${name}, ${y}`
        : shape < 0.7
          ? `${day} ${name} ${y}`
          : `${name} ${day}${suffix}, ${y}`;
    }
    case 'de':
    case 'da':
    case 'nb':
      return d ? `${d} ${name} ${y}` : `${day}. ${name} ${y}`;
    case 'fr':
      return `${d ?? (day === 1 ? '1er' : String(day))} ${name} ${y}`;
    case 'it':
      return `${d ?? (day === 1 ? '1°' : String(day))} ${name}${shape < 0.3 && !/\p{L}/u.test(y) ? ' del' : ''} ${y}`;
    case 'es':
    case 'pt':
      return `${d ?? (day === 1 ? '1.º' : String(day))} de ${name} de ${y}`;
    case 'sv':
      return d
        ? `${d} ${name} ${y}`
        : `${day}${shape < 0.3 ? (day % 10 === 1 || day % 10 === 2 ? ':a' : ':e') : ''} ${name} ${y}`;
    case 'nl':
      return `${d ?? String(day)} ${name} ${y}`;
    case 'pl':
      return `${d ?? String(day)} ${name} ${y}`;
    default:
      return capital(`${day} ${name} ${y}`);
  }
}
