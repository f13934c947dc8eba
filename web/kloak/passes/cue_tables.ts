// The cue expressions: the label rows, the identifier rows and the phrases a cue scan may turn
// away when a text holds none of the runs they open with.
import type { Proof } from './cue_finding';
import { dayInWords } from '../day_words';
import type { EntityType } from '../types';

const monthNames =
  'jan(?:uary|uar|vier|eiro|uari)?|feb(?:ruary|ruar|rero|braio|ruari)?|févr(?:ier)?|mar(?:ch|s|zo|ço|ts|et)?|märz|maart|apr(?:il|ile|il)?|avr(?:il)?|abr(?:il)?|kwi(?:ecień)?|may|mai|mayo|maio|maggio|mei|maj|jun(?:e|i|io|ho)?|juin|giugno|czerwiec|jul(?:y|i|io|ho)?|juil(?:let)?|luglio|lipiec|aug(?:ust|usti|ustus)?|août|ago(?:sto)?|sierpień|sep(?:t|tember|tembre|tiembre|tembro)?|set(?:tembre|embro)?|wrzesień|oct(?:ober|obre|ubre)?|okt(?:ober)?|ott(?:obre)?|out(?:ubro)?|paźdz(?:iernik)?|nov(?:ember|embre|iembre|embro)?|listopad|dec(?:ember|embre)?|déc(?:embre)?|dic(?:iembre|embre)?|dez(?:ember|embro)?|des(?:ember)?|grudz(?:ień)?|stycz(?:eń|nia)?|lut(?:y|ego)?|marca|kwietnia|maja|czerwca|lipca|sierpnia|września|października|listopada|grudnia';
export const dateValue = new RegExp(
  String.raw`(?:(?:\d{1,2}(?:st|nd|rd|th|er|\.|º)?|${dayInWords})\s+(?:de\s+)?(?:${monthNames})\.?,?\s+(?:de\s+)?\d{2,4}|(?:${monthNames})\.?\s+(?:\d{1,2}(?:st|nd|rd|th)?|${dayInWords}),?\s+\d{4}|\d{1,2}[./-]\d{1,2}[./-]\d{2,4}|\d{4}-\d{2}-\d{2}|(?:19|20)\d{2})(?!\d)`,
  'iuy',
);
const ssnValue = /(?:\d{3}[-. /|]\d{2}[-. /|]\d{4}|\d{9}|\d(?: \d){8})(?!\d)/y;
export const ssnShape = /(?<!\d)\d{3}[-. /|]\d{2}[-. /|]\d{4}(?!\d)/g;
const phoneValue = /\+?[\d(][\d(). -]{6,20}\d(?!\d)/y;

interface LabelRow {
  label: RegExp;
  type: EntityType | undefined;
  value: RegExp;
  confidence: number;
  proof?: Proof;
  near?: 'ssn' | 'itin';
}

export const word = (source: string) => new RegExp(String.raw`(?<![\p{L}\p{N}])(?:${source})(?![\p{L}\p{N}])`, 'giu');
export const y = (source: string) => new RegExp(source, 'iuy');

// A line's address label is a whole word after a blank, a bullet or the line break, so the words
// of the label alone tell when a text cannot hold one.
const addressLabelWords = 'home address|address|adres|adresse|anschrift|dirección|domicilio|indirizzo';
const addressLabel = new RegExp(String.raw`(?:^|\n)[ \t]*(?:[-*•][ \t]*)?(?:${addressLabelWords})(?=[ \t]*:)`, 'giu');
const addressLabelWord = new RegExp(String.raw`(?<![\p{L}])(?:${addressLabelWords})(?![\p{L}])`, 'giu');

// Cues whose runs are read from a looser expression every match of theirs is also a match of.
export const plannedBy = new Map<RegExp, RegExp>([[addressLabel, addressLabelWord]]);

export const labelRows: LabelRow[] = [
  {
    label: word(
      String.raw`date of birth|d\.o\.b\.?|dob|birthday|date de naissance|née? le|data di nascita|nat[oa]|fecha de nacimiento|nacid[oa]s?|data de nascimento|nascid[oa]|geboortedatum|geburtsdatum|geboren|födelsedatum|född|fødselsdato|født|data urodzenia|urodzon[ya]|born|nac\.`,
    ),
    type: 'DOB',
    value: dateValue,
    confidence: 0.93,
  },
  {
    label: word(String.raw`social security(?: (?:number|no\.?|#))?|ssn|ss #|soc\. sec\.`),
    type: 'SSN',
    value: ssnValue,
    confidence: 0.94,
    near: 'ssn',
  },
  {
    label: word(String.raw`(?:numéro de )?sécurité sociale`),
    type: 'SSN',
    value: y(String.raw`(?:\d{3}[-. /|]\d{2}[-. /|]\d{4}|\d{13,15}|\d{9})(?!\d)`),
    confidence: 0.9,
    near: 'ssn',
  },
  {
    label: word('individual taxpayer identification number|itin'),
    type: 'SSN',
    value: ssnValue,
    confidence: 0.93,
    near: 'itin',
  },
  {
    label: word('employer identification number|federal (?:tax )?identification number|federal tax id|ein'),
    type: 'DOC_REF',
    value: y(String.raw`(?:\d{2}-\d{7}|\d{9})(?!\d)`),
    confidence: 0.92,
  },
  {
    label: word('matricule|matrikel(?:nummer)?'),
    type: 'DOC_REF',
    value: y(String.raw`(?:\d{11,13}|\d{8} ?\d{3} ?\d{2})(?!\d)`),
    confidence: 0.93,
  },
  { label: word('bsn'), type: 'DOC_REF', value: y(String.raw`\d{8,9}(?!\d)`), confidence: 0.93 },
  { label: word('sozialversicherungsnummer'), type: 'DOC_REF', value: y(String.raw`\d{9,12}(?!\d)`), confidence: 0.93 },
  {
    label: word('codice fiscale'),
    type: 'DOC_REF',
    value: y('[a-z]{6}\\d{2}[a-z]\\d{2}[a-z]\\d{3}[a-z]'),
    confidence: 0.93,
  },
  { label: /(?<![\p{L}\p{N}])NIE(?![\p{L}\p{N}])/gu, type: 'DOC_REF', value: y('[xyz]\\d{7}[a-z]'), confidence: 0.93 },
  { label: word('nif'), type: 'DOC_REF', value: y(String.raw`\d{9}(?!\d)`), confidence: 0.93 },
  { label: word('cpr(?:-nummer)?'), type: 'DOC_REF', value: y(String.raw`\d{6}-?\d{4}(?!\d)`), confidence: 0.93 },
  {
    label: word('fødselsnummer(?:et)?'),
    type: 'DOC_REF',
    value: y(String.raw`(?:mitt\s+)?\d{11}(?!\d)`),
    confidence: 0.93,
  },
  { label: word('pesel'), type: 'DOC_REF', value: y(String.raw`\d{11}(?!\d)`), confidence: 0.93 },
  {
    label: word('(?:n°|no\\.|numéro) ?national(?: id)?|id national|nir'),
    type: 'DOC_REF',
    value: y(String.raw`\d{11,15}(?!\d)`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('(?:n°|no\\.|numéro) ?dossier'),
    type: 'DOC_REF',
    value: y(String.raw`(?:[A-Z]{2,6}-\d{2}-\d{4,8}|\d{5,13})(?!\d)`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('accession(?: (?:no\\.?|number|#))?|mrn'),
    type: 'DOC_REF',
    value: y(String.raw`(?:[A-Z]{1,4}[- ]?\d{2,}(?:[- ]\d+)*|\d{5,13})(?!\d)`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('rx|prescription(?: (?:no\\.?|number|#))?'),
    type: 'DOC_REF',
    value: y(String.raw`(?:RX-\d{4,10}|[A-Z]{2}-\d{4,10})(?!\d)`),
    confidence: 0.88,
    proof: 'proposed',
  },
  {
    label: word(
      'account(?: (?:number|no\\.?|#))?|acct|routing(?: number)?|sort code|(?:bank)?rekeningnummer|rekening|kontonummer|bankkonto|numéro de compte|número de cuenta|numero di conto(?: corrente)?',
    ),
    type: 'BANK_ACCOUNT',
    value: y(String.raw`(?:\d{8,17}|\d{2}-\d{2}-\d{2})(?!\d)`),
    confidence: 0.93,
  },
  {
    label: word(
      'my number is|mein(?:e)? nummer ist|mon numéro est|mi número es|il mio numero è|mijn nummer is|o meu número é|mitt nummer är|mitt nummer er|mit nummer er|mój numer to',
    ),
    type: 'PHONE',
    value: phoneValue,
    confidence: 0.9,
  },
  {
    label: word(
      '(?:call|text|contact) me (?:at|on)|whatsapp me(?: (?:at|on))?|reach me (?:at|on)|bel me op|appelle-moi au|ruf mich (?:unter|an unter)|chiamami al|llámame al|liga-me para|ring mig på|ring meg på|ring mig på|zadzwoń do mnie na|erreichbar unter',
    ),
    type: 'PHONE',
    value: phoneValue,
    confidence: 0.9,
  },
  {
    label: word(
      '(?:phone|telephone|mobile|cell)(?: number)?|tel\\.?|fax|telefoon(?:nummer)?|téléphone|portable|telefonnummer(?:et)?|handy(?:nummer)?|telefone|telemóvel|teléfono|móvil|cellulare|telefono|telefon|mobilnummer(?:et)?|komórkowy|komórka',
    ),
    type: 'PHONE',
    value: y(
      String.raw`(?:(?:is|ist|est|es|är|er|è|é|à|at|on|unter|au|al|op|på|na|:)\s+)?\+?[\d(][\d(). -]{6,20}\d(?!\d)`,
    ),
    confidence: 0.92,
  },
  {
    label: word(
      'passport(?: (?:no\\.?|number|#))?|travel document|passeport|reisepass(?:nummer)?|pasaporte|paspoort(?:nummer)?|passaporto',
    ),
    type: 'PASSPORT_NUMBER',
    value: y('(?=[A-Z0-9]*\\d)[A-Z0-9]{6,12}(?![A-Za-z0-9])'),
    confidence: 0.93,
  },
  {
    label: word('woon op|woont op|wohne in der'),
    type: 'ADDRESS',
    value: y(String.raw`\p{Lu}[\p{L}-]{2,}(?:\s+\p{L}+)?\s+\d+[a-z]?`),
    confidence: 0.9,
  },
  {
    label: addressLabel,
    type: 'ADDRESS',
    value: y(String.raw`(?:\d+[a-z]?[ \t,]+[^\n,]{3,50}|[^\n,\d]{3,50}[ \t]\d+[a-z]?)(?=[ \t]*(?:,|\n|$))`),
    confidence: 0.9,
  },
  {
    label: word('utility id|customer id|account id'),
    type: 'DOC_REF',
    value: y(String.raw`(?:[A-Z]{1,4}-?\d{4,10}|\d{8,17})(?![\p{L}\p{N}])`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('(?:n°|no\\.|numéro) ?(?:fiche|formulaire|template)'),
    type: undefined,
    value: y('[A-Z0-9][A-Z0-9-]{1,20}'),
    confidence: 0,
  },
];

export const identifierRows: Array<{ label: RegExp; type: EntityType; confidence: number }> = [
  {
    label: word(
      'steuer-?id|steuerliche identifikationsnummer|identifikationsnummer|numéro fiscal|número de identificación fiscal|codice fiscale|fiscaal nummer|número de contribuinte|personnummer|skattenummer|numer identyfikacji podatkowej|nip',
    ),
    type: 'DOC_REF',
    confidence: 0.92,
  },
  {
    label: /(?<![\p{L}\p{N}])(?:DNI|NIE|NIF|CF|RG|PESEL|BSN|CPR|AHV)(?![\p{L}\p{N}])/gu,
    type: 'DOC_REF',
    confidence: 0.92,
  },
  {
    label: word(
      'numéro de sécu|número de la seguridad social|numero di previdenza sociale|sofinummer|número da segurança social',
    ),
    type: 'SSN',
    confidence: 0.93,
  },
  { label: /(?<![\p{L}\p{N}])(?:NSS|NIR)(?![\p{L}\p{N}])/gu, type: 'SSN', confidence: 0.93 },
  {
    label: word(
      'passnummer|pass-nr\\.?|passport|passeport|reisepass|pasaporte|paspoort|passaporto|paszport|passaporte',
    ),
    type: 'PASSPORT_NUMBER',
    confidence: 0.93,
  },
  { label: word('iban'), type: 'IBAN', confidence: 0.94 },
  {
    label: word(
      '(?:credit|debit|bank) card(?: number)?|card number|kreditkarte|karte(?:nnummer)?|ec-karte|carte bancaire|numéro de carte|tarjeta|número de tarjeta|carta di credito|numero della carta|creditcard|kaartnummer|cartão|kortnummer|kort|numer karty|karta',
    ),
    type: 'CARD_NUMBER',
    confidence: 0.93,
  },
];

export const spelledLabel = word(
  'card number|credit card|debit card|kaartnummer|creditcard|kartennummer|kreditkarte|numéro de carte|número de tarjeta|numero della carta|social security(?: number)?|ssn',
);
export const dobPhrases = word(
  String.raw`(?:i was born|born|my birthday is|ich bin am|geboren am|mein geburtstag ist(?: der| am)?|je suis née? le|née? le|nací el|nacid[oa] el|sono nat[oa] il|nat[oa] il|ik ben geboren op|geboren op|nasci(?: em| a| no dia)?|nascid[oa](?: em| a| no dia)|jag föddes|jag är född|född|jeg ble født|jeg er født|født|urodziłem się|urodziłam się|urodzon[ya])(?: on| den| il| el| em| op| am| le)?`,
);
const ssnIsMine = 'is my (?:ssn|social security)';
export const isMySsn = new RegExp(
  String.raw`(?<!\d)(\d{3}[-. ]\d{2}[-. ]\d{4}|\d{9})(?!\d)(?=[ \t]+${ssnIsMine})`,
  'giu',
);
// The phrase alone, after a blank as it stands in `isMySsn`: a text without it skips that scan.
export const ssnIsMinePhrase = new RegExp(String.raw`(?<![\p{L}])${ssnIsMine}`, 'giu');
export const legalForms =
  'GmbH|AG|KG|OHG|ASA|AS|AB|A/S|ApS|Oy|Ltd\\.?|Limited|Inc\\.?|LLC|plc|SAS|SARL|S\\.r\\.l\\.|Srl|S\\.p\\.A\\.|SpA|S\\.L\\.|SL|Lda\\.?|Ltda\\.?|Sp\\. z o\\.o\\.|B\\.V\\.|BV|N\\.V\\.|NV|S\\.A\\.|SA|og sønner|och söner|en zonen|i synowie|e figli|y hijos|e filhos|und Söhne|and Sons|et fils|& Sons';
export const orgWord = String.raw`(?:\p{Lu}[\p{L}&'’.-]*|&|\d+)`;
export const legalFormRun = new RegExp(
  String.raw`(?<![\p{L}])((?:${orgWord}[ \t]+){0,3}${orgWord})[ \t,]+(${legalForms})(?![\p{L}])`,
  'gu',
);
export const legalFormRunAt = new RegExp(legalFormRun.source, 'uy');
const formSite = (forms: readonly string[]) => new RegExp(String.raw`[ \t,](?:${forms.join('|')})(?![\p{L}])`, 'gu');
// Nearly every blank comes before a lower-case letter, so the forms in lower case, each ending in
// a rare word, are looked for only in a text where one of those words stands.
const opensInCapital = (form: string) => /^[A-Z&]/.test(form);
export const capitalFormSite = formSite(legalForms.split('|').filter(opensInCapital));
const lowerForms = legalForms.split('|').filter((form) => !opensInCapital(form));
export const lowerFormSite = formSite(lowerForms);
export const lowerFormEnds = lowerForms.map((form) => form.slice(form.lastIndexOf(' ') + 1).toLowerCase());
export const employerCue =
  /(?<![\p{L}])(?:work(?:s|ing|ed)? (?:at|for)|employed (?:by|at)|job at|arbeite(?:t|n)? (?:bei|für)|angestellt bei|je travaille (?:chez|à|pour)|travaille (?:chez|pour)|trabajo (?:en|para)|trabaja (?:en|para)|lavoro (?:presso|per|da)|lavora (?:presso|per)|ik werk (?:bij|voor)|werkt (?:bij|voor)|trabalho (?:na|no|em|para)|trabalha (?:na|no|em|para)|jobbar (?:på|hos|för)|arbetar (?:på|hos|för)|jobber (?:i|på|hos|for)|arbejder (?:i|på|hos|for)|pracuję (?:w|dla)|pracuje (?:w|dla))[ \t]+/giu;
export const orgNameWord = String.raw`(?:\p{Lu}[\p{L}&'’.-]*|&)`;

export const kindLinks = ['of', 'de', 'van', 'der', 'von', 'di', 'du', 'des', 'do', 'da'];
export const atWords = new Set(['at', 'bei', 'chez', 'presso', 'bij', 'hos']);
// Every expression a cue scan may turn away; the tests hold each to its plain scan.
export const skippableCues: readonly RegExp[] = [
  ...labelRows.map((row) => row.label),
  ...identifierRows.map((row) => row.label),
  spelledLabel,
  dobPhrases,
  ssnIsMinePhrase,
  employerCue,
];
