// A fixed-seed corpus of chat messages in the 11 languages, in each country's own formats, with
// the spans that must be masked (gold) and the spans that must stay (keep). Names come 70% from
// common names the dictionaries hold and 30% from the names the dictionaries leave out.
import { readFileSync } from 'node:fs';

const unseen = JSON.parse(readFileSync(new URL('../dictionaries/unseen-names.json', import.meta.url), 'utf8'));

export const LANGUAGES = ['en', 'nl', 'fr', 'de', 'it', 'es', 'pt', 'sv', 'da', 'nb', 'pl'];

export function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const digits = (rand, n) => Array.from({ length: n }, () => Math.floor(rand() * 10)).join('');
export const pick = (rand, list) => list[Math.floor(rand() * list.length)];
export const title = (word) => word.charAt(0).toUpperCase() + word.slice(1);

export function ibanCheck(country, bban) {
  const moved = `${bban}${country}00`.replace(/[A-Z]/g, (c) => String(c.charCodeAt(0) - 55));
  let rem = 0;
  for (const ch of moved) rem = (rem * 10 + Number(ch)) % 97;
  return String(98 - rem).padStart(2, '0');
}

function iban(rand, country, bbanOf) {
  const bban = bbanOf(rand);
  const compact = `${country}${ibanCheck(country, bban)}${bban}`;
  return rand() < 0.5 ? compact : compact.replace(/(.{4})(?=.)/g, '$1 ');
}

export function luhnCard(rand) {
  const body = `4${digits(rand, 14)}`;
  for (let c = 0; c < 10; c++) {
    const number = body + c;
    let sum = 0;
    for (let i = 0; i < number.length; i++) {
      let d = Number(number[number.length - 1 - i]);
      if (i % 2 === 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
      sum += d;
    }
    if (sum % 10 === 0) return rand() < 0.5 ? number : number.replace(/(\d{4})(?=\d)/g, '$1 ');
  }
  throw new Error('unreachable');
}

// Per language: common names, national formats and four message templates. In a template,
// {SLOT} is a value to mask and ⟦text⟧ is text that must stay as written.
const LOCALES = {
  en: {
    given: ['james', 'oliver', 'emily', 'sarah', 'thomas', 'charlotte', 'daniel', 'hannah'],
    surnames: ['smith', 'johnson', 'taylor', 'brown', 'wilson', 'walker', 'wright', 'evans'],
    phoneNat: (r) => pick(r, [`020 7946 ${digits(r, 4)}`, `07700 ${digits(r, 6)}`]),
    phoneIntl: (r) => `+44 20 7946 ${digits(r, 4)}`,
    iban: (r) => iban(r, 'GB', (q) => `${pick(q, ['NWBK', 'BARC', 'LOYD'])}${digits(q, 14)}`),
    address: (r) =>
      `${1 + Math.floor(r() * 200)} ${pick(r, ['Baker Street', 'High Street', 'Church Road', 'Station Road'])}, ${pick(r, ['London NW1 6XE', 'Leeds LS1 4AP', 'Bristol BS1 5TR'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Freight', 'Consulting', 'Builders'])} Ltd`,
    templates: [
      '⟦Hello⟧ {NAME}, the deposit goes to {IBAN} before ⟦Friday⟧. Call me on {PHONE_NAT} if anything changes.',
      'Please send the contract to {EMAIL} and copy {NAME}; my mobile is {PHONE_INTL}.',
      'The card {CARD} was charged ⟦45⟧ pounds. I work at {ORG} and the office is at {ADDR}.',
      'Meeting with {NAME} at ⟦10:30⟧ on ⟦Monday⟧, address: {ADDR}. Questions to {EMAIL}.',
      '{GIVEN} and {OTHER} are coming later, will save you a seat.',
      'Assigned to: {NAME}. The offer from {DOUBLE} arrived on ⟦Monday⟧.',
    ],
  },
  nl: {
    given: ['jan', 'pieter', 'sanne', 'lotte', 'daan', 'emma', 'thijs', 'anouk'],
    surnames: ['jansen', 'visser', 'smit', 'meijer', 'bakker', 'mulder', 'bos', 'vos'],
    phoneNat: (r) => pick(r, [`020 123 ${digits(r, 4)}`, `06 ${digits(r, 8)}`]),
    phoneIntl: (r) => `+31 20 123 ${digits(r, 4)}`,
    iban: (r) => iban(r, 'NL', (q) => `${pick(q, ['ABNA', 'RABO', 'INGB'])}${digits(q, 10)}`),
    address: (r) =>
      `${pick(r, ['Keizersgracht', 'Prinsengracht', 'Stationsweg'])} ${1 + Math.floor(r() * 300)}, ${pick(r, ['1015 CJ Amsterdam', '3511 AB Utrecht', '2511 CV Den Haag'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Transport', 'Advies', 'Bouw'])} B.V.`,
    templates: [
      '⟦Hallo⟧ {NAME}, de borg gaat naar {IBAN} vóór ⟦vrijdag⟧. Bel me op {PHONE_NAT} als er iets verandert.',
      'Stuur het contract naar {EMAIL} en zet {NAME} in de cc; mijn mobiel is {PHONE_INTL}.',
      'Op de kaart {CARD} is ⟦45⟧ euro afgeschreven. Ik werk bij {ORG} en het kantoor is op {ADDR}.',
      'Afspraak met {NAME} om ⟦10:30⟧ op ⟦maandag⟧, adres: {ADDR}. Vragen naar {EMAIL}.',
      '{GIVEN} en {OTHER} komen ⟦morgen⟧ langs.',
      'Bel meneer {SURNAME} even terug over het ⟦contract⟧.',
    ],
  },
  fr: {
    given: ['pierre', 'marie', 'julien', 'camille', 'nicolas', 'chloé', 'antoine', 'manon'],
    surnames: ['martin', 'bernard', 'dubois', 'durand', 'lefebvre', 'moreau', 'laurent', 'simon'],
    phoneNat: (r) => `0${pick(r, ['1', '6', '4'])} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    phoneIntl: (r) => `+33 1 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    iban: (r) => iban(r, 'FR', (q) => digits(q, 23)),
    address: (r) =>
      `${1 + Math.floor(r() * 120)} ${pick(r, ['rue de la Paix', 'avenue Victor Hugo', 'boulevard Voltaire'])}, ${pick(r, ['75002 Paris', '69001 Lyon', '13001 Marseille'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Conseil', 'Transports', 'Bâtiment'])} SARL`,
    templates: [
      '⟦Bonjour⟧ {NAME}, la caution part sur {IBAN} avant ⟦vendredi⟧. Appelez-moi au {PHONE_NAT} en cas de changement.',
      'Envoyez le contrat à {EMAIL} avec {NAME} en copie ; mon portable est le {PHONE_INTL}.',
      'La carte {CARD} a été débitée de ⟦45⟧ euros. Je travaille chez {ORG} et le bureau est au {ADDR}.',
      'Rendez-vous avec {NAME} à ⟦10:30⟧ ⟦lundi⟧, adresse : {ADDR}. Questions à {EMAIL}.',
      '{GIVEN} et {OTHER} arrivent ⟦demain⟧ matin.',
      'Pouvez-vous prévenir Mme {SURNAME} avant ⟦lundi⟧ ?',
    ],
  },
  de: {
    given: ['thomas', 'anna', 'lukas', 'julia', 'michael', 'laura', 'stefan', 'katharina'],
    surnames: ['müller', 'schmidt', 'schneider', 'fischer', 'weber', 'meyer', 'wagner', 'becker'],
    phoneNat: (r) => pick(r, [`030 ${digits(r, 8)}`, `0171 ${digits(r, 7)}`]),
    phoneIntl: (r) => `+49 30 ${digits(r, 8)}`,
    iban: (r) => iban(r, 'DE', (q) => digits(q, 18)),
    address: (r) =>
      `${pick(r, ['Hauptstraße', 'Bahnhofstraße', 'Lindenweg'])} ${1 + Math.floor(r() * 90)}, ${pick(r, ['10115 Berlin', '80331 München', '50667 Köln'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Logistik', 'Beratung', 'Bau'])} GmbH`,
    templates: [
      '⟦Hallo⟧ {NAME}, die Kaution geht bis ⟦Freitag⟧ an {IBAN}. Ruf mich unter {PHONE_NAT} an, falls sich etwas ändert.',
      'Bitte schick den Vertrag an {EMAIL} und setz {NAME} in Kopie; meine Handynummer ist {PHONE_INTL}.',
      'Von der Karte {CARD} wurden ⟦45⟧ Euro abgebucht. Ich arbeite bei {ORG}, das Büro ist in der {ADDR}.',
      'Termin mit {NAME} um ⟦10:30⟧ am ⟦Montag⟧, Adresse: {ADDR}. Fragen an {EMAIL}.',
      'Kannst du {GIVEN} die ⟦Unterlagen⟧ schicken? {OTHER} hat sie schon.',
      'Können Sie Herrn {SURNAME} informieren? Das Angebot von {DOUBLE} liegt seit ⟦Montag⟧ vor.',
    ],
  },
  it: {
    given: ['marco', 'giulia', 'luca', 'francesca', 'andrea', 'chiara', 'matteo', 'sara'],
    surnames: ['rossi', 'russo', 'ferrari', 'esposito', 'bianchi', 'romano', 'colombo', 'ricci'],
    phoneNat: (r) => pick(r, [`02 ${digits(r, 4)} ${digits(r, 4)}`, `347 ${digits(r, 3)} ${digits(r, 4)}`]),
    phoneIntl: (r) => `+39 02 ${digits(r, 4)} ${digits(r, 4)}`,
    iban: (r) => iban(r, 'IT', (q) => `${pick(q, ['X', 'A', 'K'])}${digits(q, 22)}`),
    address: (r) =>
      `${pick(r, ['Via Roma', 'Corso Italia', 'Via Garibaldi'])} ${1 + Math.floor(r() * 150)}, ${pick(r, ['00184 Roma', '20121 Milano', '50123 Firenze'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Costruzioni', 'Trasporti', 'Consulenze'])} S.r.l.`,
    templates: [
      '⟦Ciao⟧ {NAME}, la caparra va su {IBAN} entro ⟦venerdì⟧. Chiamami al {PHONE_NAT} se cambia qualcosa.',
      'Manda il contratto a {EMAIL} e metti {NAME} in copia; il mio cellulare è {PHONE_INTL}.',
      'Sulla carta {CARD} sono stati addebitati ⟦45⟧ euro. Lavoro presso {ORG} e l’ufficio è in {ADDR}.',
      'Incontro con {NAME} alle ⟦10:30⟧ di ⟦lunedì⟧, indirizzo: {ADDR}. Domande a {EMAIL}.',
      '{GIVEN} e {OTHER} arrivano ⟦domani⟧ mattina.',
      'Scrivi alla sig.ra {SURNAME} entro ⟦venerdì⟧.',
    ],
  },
  es: {
    given: ['carlos', 'lucía', 'javier', 'marta', 'pablo', 'elena', 'sergio', 'laura'],
    surnames: ['garcía', 'fernández', 'lópez', 'martínez', 'sánchez', 'pérez', 'gómez', 'ruiz'],
    phoneNat: (r) =>
      pick(r, [
        `91 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
        `6${digits(r, 2)} ${digits(r, 3)} ${digits(r, 3)}`,
      ]),
    phoneIntl: (r) => `+34 912 ${digits(r, 3)} ${digits(r, 3)}`,
    iban: (r) => iban(r, 'ES', (q) => digits(q, 20)),
    address: (r) =>
      `${pick(r, ['Calle Mayor', 'Calle de Alcalá', 'Avenida de América'])} ${1 + Math.floor(r() * 120)}, ${pick(r, ['28013 Madrid', '08002 Barcelona', '41001 Sevilla'])}`,
    org: (r, surname) => `${pick(r, ['Construcciones', 'Transportes', 'Asesoría'])} ${title(surname)} S.L.`,
    templates: [
      '⟦Hola⟧ {NAME}, la fianza va a {IBAN} antes del ⟦viernes⟧. Llámame al {PHONE_NAT} si cambia algo.',
      'Envía el contrato a {EMAIL} con copia a {NAME}; mi móvil es el {PHONE_INTL}.',
      'A la tarjeta {CARD} le cobraron ⟦45⟧ euros. Trabajo en {ORG} y la oficina está en {ADDR}.',
      'Reunión con {NAME} a las ⟦10:30⟧ el ⟦lunes⟧, dirección: {ADDR}. Preguntas a {EMAIL}.',
      '{GIVEN} y {OTHER} llegan ⟦mañana⟧ a las diez.',
      'Llama al Sr. {SURNAME} el ⟦lunes⟧ por la mañana.',
    ],
  },
  pt: {
    given: ['joão', 'maria', 'pedro', 'ana', 'tiago', 'inês', 'rui', 'beatriz'],
    surnames: ['silva', 'santos', 'ferreira', 'pereira', 'oliveira', 'costa', 'rodrigues', 'martins'],
    phoneNat: (r) => pick(r, [`21 ${digits(r, 3)} ${digits(r, 4)}`, `91 ${digits(r, 3)} ${digits(r, 4)}`]),
    phoneIntl: (r) => `+351 21 ${digits(r, 3)} ${digits(r, 4)}`,
    iban: (r) => iban(r, 'PT', (q) => digits(q, 21)),
    address: (r) =>
      `${pick(r, ['Rua Augusta', 'Avenida da Liberdade', 'Rua do Ouro'])} ${1 + Math.floor(r() * 200)}, ${pick(r, ['1100-053 Lisboa', '4000-322 Porto', '3000-150 Coimbra'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Construções', 'Transportes', 'Consultoria'])}, Lda.`,
    templates: [
      '⟦Olá⟧ {NAME}, a caução vai para {IBAN} até ⟦sexta-feira⟧. Ligue-me para o {PHONE_NAT} se algo mudar.',
      'Envie o contrato para {EMAIL} com cópia para {NAME}; o meu telemóvel é {PHONE_INTL}.',
      'No cartão {CARD} foram cobrados ⟦45⟧ euros. Trabalho na {ORG} e o escritório fica na {ADDR}.',
      'Reunião com {NAME} às ⟦10:30⟧ na ⟦segunda-feira⟧, morada: {ADDR}. Perguntas para {EMAIL}.',
      '{GIVEN} e {OTHER} chegam ⟦amanhã⟧.',
      'Fale com o Sr. {SURNAME} na ⟦segunda-feira⟧.',
    ],
  },
  sv: {
    given: ['erik', 'anna', 'lars', 'karin', 'johan', 'maria', 'anders', 'sara'],
    surnames: ['andersson', 'johansson', 'karlsson', 'nilsson', 'eriksson', 'larsson', 'olsson', 'persson'],
    phoneNat: (r) =>
      pick(r, [
        `08-${digits(r, 3)} ${digits(r, 3)} ${digits(r, 2)}`,
        `070-${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
      ]),
    phoneIntl: (r) => `+46 8 ${digits(r, 3)} ${digits(r, 3)} ${digits(r, 2)}`,
    iban: (r) => iban(r, 'SE', (q) => digits(q, 20)),
    address: (r) =>
      `${pick(r, ['Drottninggatan', 'Storgatan', 'Kungsgatan'])} ${1 + Math.floor(r() * 90)}, ${pick(r, ['111 51 Stockholm', '411 01 Göteborg', '211 22 Malmö'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Bygg', 'Transport', 'Konsult'])} AB`,
    templates: [
      '⟦Hej⟧ {NAME}, depositionen går till {IBAN} före ⟦fredag⟧. Ring mig på {PHONE_NAT} om något ändras.',
      'Skicka avtalet till {EMAIL} och sätt {NAME} på kopia; mitt mobilnummer är {PHONE_INTL}.',
      'Kortet {CARD} drogs på ⟦45⟧ kronor. Jag jobbar på {ORG} och kontoret ligger på {ADDR}.',
      'Möte med {NAME} klockan ⟦10:30⟧ på ⟦måndag⟧, adress: {ADDR}. Frågor till {EMAIL}.',
      '{GIVEN} och {OTHER} kommer i kväll.',
      'Ring herr {SURNAME} på ⟦måndag⟧ om ⟦avtalet⟧.',
    ],
  },
  da: {
    given: ['mads', 'anne', 'søren', 'mette', 'rasmus', 'camilla', 'henrik', 'louise'],
    surnames: ['jensen', 'nielsen', 'hansen', 'pedersen', 'andersen', 'christensen', 'larsen', 'sørensen'],
    phoneNat: (r) => `${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`.replace(/^0/, '3'),
    phoneIntl: (r) => `+45 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    iban: (r) => iban(r, 'DK', (q) => digits(q, 14)),
    address: (r) =>
      `${pick(r, ['Vesterbrogade', 'Nørregade', 'Østergade'])} ${1 + Math.floor(r() * 90)}, ${pick(r, ['1620 København V', '8000 Aarhus C', '5000 Odense C'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Transport', 'Byg', 'Rådgivning'])} ApS`,
    templates: [
      '⟦Hej⟧ {NAME}, depositummet går til {IBAN} inden ⟦fredag⟧. Ring til mig på {PHONE_NAT}, hvis noget ændrer sig.',
      'Send kontrakten til {EMAIL} og sæt {NAME} på cc; mit mobilnummer er {PHONE_INTL}.',
      'Kortet {CARD} blev trukket ⟦45⟧ kroner. Jeg arbejder hos {ORG}, og kontoret ligger på {ADDR}.',
      'Møde med {NAME} klokken ⟦10:30⟧ på ⟦mandag⟧, adresse: {ADDR}. Spørgsmål til {EMAIL}.',
      '{GIVEN} og {OTHER} kommer i aften.',
      'Spørg fru {SURNAME} om ⟦nøglerne⟧ på ⟦mandag⟧.',
    ],
  },
  nb: {
    given: ['ole', 'ingrid', 'lars', 'kari', 'magnus', 'nora', 'henrik', 'ida'],
    surnames: ['hansen', 'johansen', 'olsen', 'larsen', 'andersen', 'pedersen', 'nilsen', 'kristiansen'],
    phoneNat: (r) =>
      pick(r, [
        `22 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
        `9${digits(r, 2)} ${digits(r, 2)} ${digits(r, 3)}`,
      ]),
    phoneIntl: (r) => `+47 22 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    iban: (r) => iban(r, 'NO', (q) => digits(q, 11)),
    address: (r) =>
      `${pick(r, ['Karl Johans gate', 'Storgata', 'Kirkeveien'])} ${1 + Math.floor(r() * 90)}, ${pick(r, ['0154 Oslo', '5003 Bergen', '7011 Trondheim'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Bygg', 'Transport', 'Rådgivning'])} AS`,
    templates: [
      '⟦Hei⟧ {NAME}, depositumet går til {IBAN} før ⟦fredag⟧. Ring meg på {PHONE_NAT} hvis noe endrer seg.',
      'Send kontrakten til {EMAIL} og sett {NAME} på kopi; mobilnummeret mitt er {PHONE_INTL}.',
      'Kortet {CARD} ble belastet ⟦45⟧ kroner. Jeg jobber i {ORG}, og kontoret ligger i {ADDR}.',
      'Møte med {NAME} klokka ⟦10:30⟧ på ⟦mandag⟧, adresse: {ADDR}. Spørsmål til {EMAIL}.',
      '{GIVEN} og {OTHER} kommer i morgen.',
      'Ring herr {SURNAME} på ⟦mandag⟧ om ⟦kontrakten⟧.',
    ],
  },
  pl: {
    given: ['piotr', 'anna', 'tomasz', 'katarzyna', 'michał', 'agnieszka', 'paweł', 'magdalena'],
    surnames: ['nowak', 'kowalski', 'wiśniewski', 'wójcik', 'kamiński', 'lewandowski', 'zieliński', 'szymański'],
    phoneNat: (r) =>
      pick(r, [
        `22 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
        `6${digits(r, 2)} ${digits(r, 3)} ${digits(r, 3)}`,
      ]),
    phoneIntl: (r) => `+48 22 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    iban: (r) => iban(r, 'PL', (q) => digits(q, 24)),
    address: (r) =>
      `ul. ${pick(r, ['Marszałkowska', 'Długa', 'Floriańska'])} ${1 + Math.floor(r() * 90)}, ${pick(r, ['00-590 Warszawa', '31-019 Kraków', '80-831 Gdańsk'])}`,
    org: (r, surname) => `${title(surname)} ${pick(r, ['Transport', 'Budownictwo', 'Doradztwo'])} Sp. z o.o.`,
    templates: [
      '⟦Cześć⟧ {NAME}, kaucja idzie na {IBAN} przed ⟦piątkiem⟧. Zadzwoń do mnie pod {PHONE_NAT}, jeśli coś się zmieni.',
      'Wyślij umowę na {EMAIL} i daj {NAME} do wiadomości; mój numer komórki to {PHONE_INTL}.',
      'Z karty {CARD} pobrano ⟦45⟧ złotych. Pracuję w {ORG}, a biuro jest przy {ADDR}.',
      'Spotkanie z {NAME} o ⟦10:30⟧ w ⟦poniedziałek⟧, adres: {ADDR}. Pytania na {EMAIL}.',
      '{GIVEN} i {OTHER} przyjdą trochę później.',
      'Pan {SURNAME} dzwonił w ⟦poniedziałek⟧ rano.',
    ],
  },
};

const SLOT_TYPES = {
  NAME: 'PERSON_NAME',
  EMAIL: 'EMAIL',
  PHONE_NAT: 'PHONE',
  PHONE_INTL: 'PHONE',
  IBAN: 'IBAN',
  CARD: 'CARD_NUMBER',
  ADDR: 'ADDRESS',
  ORG: 'ORGANIZATION',
  GIVEN: 'PERSON_NAME',
  OTHER: 'PERSON_NAME',
  SURNAME: 'PERSON_NAME',
  DOUBLE: 'PERSON_NAME',
};

const asciiMail = (s) =>
  s
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[łŁ]/g, 'l')
    .replace(/ø/g, 'o')
    .replace(/ı/g, 'i')
    .toLowerCase()
    .replace(/[^a-z0-9.'-]/g, '');

// A common name that the lists hold out (paweł) is unseen too, whatever list it was drawn from.
const heldOut = new Set([...unseen.given, ...unseen.surnames]);

function personName(rand, locale) {
  const fresh = rand() < 0.3;
  const given = fresh ? pick(rand, unseen.given) : pick(rand, locale.given);
  const surname = fresh ? pick(rand, unseen.surnames) : pick(rand, locale.surnames);
  const held = fresh || heldOut.has(given) || heldOut.has(surname);
  return { text: `${title(given)} ${title(surname)}`, unseen: held, given, surname };
}

function fill(rand, locale, template) {
  const person = personName(rand, locale);
  const other = personName(rand, locale);
  const second = personName(rand, locale);
  const unseenOf = { NAME: person, GIVEN: person, SURNAME: person, DOUBLE: person, OTHER: other };
  const values = {
    NAME: () => person.text,
    GIVEN: () => title(person.given),
    OTHER: () => title(other.given),
    SURNAME: () => title(person.surname),
    DOUBLE: () => `${person.text}-${title(second.surname)}`,
    EMAIL: () =>
      `${asciiMail(person.given)}.${asciiMail(person.surname)}@${pick(rand, ['example.org', 'mail.example.com', 'post.example.net'])}`,
    PHONE_NAT: () => locale.phoneNat(rand),
    PHONE_INTL: () => locale.phoneIntl(rand),
    IBAN: () => locale.iban(rand),
    CARD: () => luhnCard(rand),
    ADDR: () => locale.address(rand),
    ORG: () => locale.org(rand, pick(rand, locale.surnames)),
  };
  let text = '';
  const gold = [];
  const keep = [];
  const pattern = /\{([A-Z_]+)\}|⟦([^⟧]*)⟧/g;
  let last = 0;
  for (const match of template.matchAll(pattern)) {
    text += template.slice(last, match.index);
    last = match.index + match[0].length;
    if (match[2] !== undefined) {
      keep.push({ start: text.length, end: text.length + match[2].length, text: match[2] });
      text += match[2];
      continue;
    }
    const slot = match[1];
    const value = values[slot]();
    gold.push({
      start: text.length,
      end: text.length + value.length,
      type: SLOT_TYPES[slot],
      slot,
      unseen: unseenOf[slot]?.unseen,
      text: value,
    });
    text += value;
  }
  text += template.slice(last);
  return { text, gold, keep };
}

/** At least `perLanguage` messages in each language, the same for the same seed. */
export function buildCorpus(seed = 1729, perLanguage = 200) {
  const rand = mulberry32(seed);
  const messages = [];
  for (const lang of LANGUAGES) {
    const locale = LOCALES[lang];
    for (let i = 0; i < perLanguage; i++) {
      const template = locale.templates[i % locale.templates.length];
      messages.push({ lang, ...fill(rand, locale, template) });
    }
  }
  return messages;
}

/** Per language, one long message of at least `length` characters made of corpus messages, so
 * that findings stand near every cut the engine makes; the same for the same seed. */
export function buildLongTexts(seed = 1729, length = 40_000) {
  const rand = mulberry32(seed + 1);
  return LANGUAGES.map((lang) => {
    const locale = LOCALES[lang];
    let text = '';
    const gold = [];
    const keep = [];
    for (let i = 0; text.length < length; i++) {
      const message = fill(rand, locale, locale.templates[i % locale.templates.length]);
      const at = text.length;
      gold.push(...message.gold.map((g) => ({ ...g, start: g.start + at, end: g.end + at })));
      keep.push(...message.keep.map((k) => ({ ...k, start: k.start + at, end: k.end + at })));
      text += `${message.text}${i % 5 === 4 ? '\n\n' : ' '}`;
    }
    return { lang, text, gold, keep };
  });
}
