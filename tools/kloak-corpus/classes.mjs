// Messages by class of value in the 11 languages: the shapes of names people really write (lists
// after a label, titles, family name first, particles, lower-case chat, no cue, long texts), the
// other personal values (phones, dates of birth in words, addresses without a street type) and
// the ordinary words that must stay (German nouns and Polish adjectives at a sentence start,
// public figures and works, words that are also given names, holidays, signatures, verbs).
// Two parts, each with its own templates and seed: `tuning`, used while the engine is mended, and
// `held-out`, never read while tuning. Every person and number is made up.
//
// In a template, {SLOT} is a value to mask and ⟦text⟧ is text that must stay as written.
import { readFileSync } from 'node:fs';
import { digits, ibanCheck, luhnCard, mulberry32, pick, title } from './corpus.mjs';

import { dateOfBirthInWords } from './birth_date_words.mjs';
import { MORE_ADDRESSES, MORE_PHONES } from './value_shapes.mjs';
import { FRENCH_NORDIC_TUNING, GERMAN_DUTCH_TUNING, MORE_TUNING } from './more_templates.mjs';
import { NORDIC_LONG_TUNING } from './nordic_long.mjs';
import { KEPT_SHAPES_TUNING } from './kept_shapes.mjs';
import { FRENCH_LONG_TUNING } from './french_long.mjs';
import { NORDIC_LONG2_TUNING } from './nordic_long2.mjs';
import { LONG_TEXTS_MORE_TUNING } from './long_texts_more.mjs';
import { NORDIC_LONG3_TUNING } from './nordic_long3.mjs';
import { nordicMixes2 } from './nordic_mixes2.mjs';
import { TUNING_LEFT } from './tuning_left.mjs';
import { TUNING_LEFT2 } from './tuning_left2.mjs';
import { scandinavianMixes } from './sv_mixes.mjs';
import { swedishMixes } from './sv_mixes2.mjs';
const unseen = JSON.parse(readFileSync(new URL('../dictionaries/unseen-names.json', import.meta.url), 'utf8'));

export const CLASS_LANGUAGES = ['en', 'de', 'fr', 'it', 'es', 'pt', 'nl', 'sv', 'da', 'nb', 'pl'];
export const PARTS = { tuning: 4261, 'held-out': 90217 };

const titleWords = (s) => s.replace(/(^|[\s-])(\p{Ll})/gu, (_, a, b) => a + b.toUpperCase());

const IBAN_SHAPES = {
  en: ['GB', (q) => `NWBK${digits(q, 14)}`],
  de: ['DE', (q) => digits(q, 18)],
  fr: ['FR', (q) => digits(q, 23)],
  it: ['IT', (q) => `X${digits(q, 22)}`],
  es: ['ES', (q) => digits(q, 20)],
  pt: ['PT', (q) => digits(q, 21)],
  nl: ['NL', (q) => `RABO${digits(q, 10)}`],
  sv: ['SE', (q) => digits(q, 20)],
  da: ['DK', (q) => digits(q, 14)],
  nb: ['NO', (q) => digits(q, 11)],
  pl: ['PL', (q) => digits(q, 24)],
};

function iban(rand, lang) {
  const [country, bbanOf] = IBAN_SHAPES[lang];
  const bban = bbanOf(rand);
  const compact = `${country}${ibanCheck(country, bban)}${bban}`;
  return rand() < 0.5 ? compact : compact.replace(/(.{4})(?=.)/g, '$1 ');
}

// Family name first: the syllables are common ones, the people they make are not.
const FAMILY_FIRST = [
  {
    family: ['Nguyễn', 'Trần', 'Phạm', 'Lê', 'Hoàng', 'Vũ', 'Đặng'],
    given: ['Thị Lan', 'Văn Minh', 'Thu Hà', 'Quang Huy', 'Minh Tuấn', 'Ngọc Ánh', 'Đức Anh'],
  },
  {
    family: ['Nguyen', 'Tran', 'Pham', 'Le', 'Hoang', 'Vu', 'Dang'],
    given: ['Thi Lan', 'Van Minh', 'Thu Ha', 'Quang Huy', 'Minh Tuan', 'Ngoc Anh', 'Duc Anh'],
  },
  {
    family: ['Zhang', 'Wang', 'Li', 'Liu', 'Chen', 'Huang', 'Zhou', 'Wu'],
    given: ['Wei', 'Xiuying', 'Na', 'Yang', 'Jing', 'Lei', 'Xinyi', 'Haoran'],
  },
  {
    family: ['Kim', 'Park', 'Lee', 'Choi', 'Jung', 'Kang', 'Yoon'],
    given: ['Min-jun', 'Seo-yeon', 'Ji-hoon', 'Yu-na', 'Ha-eun', 'Do-yun', 'Ji-woo'],
  },
];

// Per language: common given names and surnames (combined at random), name particles, the
// languages' words, and per part the templates of each class.
const LEX = {
  en: {
    given: ['oliver', 'amelia', 'harry', 'isla', 'george', 'freya', 'jack', 'poppy', 'oscar', 'evie'],
    surnames: ['hughes', 'roberts', 'clarke', 'turner', 'phillips', 'morgan', 'cooper', 'ward', 'bennett', 'foster'],
    particles: ['de la', 'van', 'di', "O'"],
    titles: ['Dr', 'Doctor', 'Professor', 'Nurse', 'Judge', 'Officer', 'Sergeant', 'lawyer', 'solicitor'],
  },
  de: {
    given: ['jonas', 'lena', 'felix', 'mia', 'paul', 'hannah', 'leon', 'sophie', 'tobias', 'clara'],
    surnames: ['hoffmann', 'schäfer', 'koch', 'richter', 'klein', 'wolf', 'neumann', 'schwarz', 'zimmermann', 'krüger'],
    particles: ['von der', 'von', 'zu', 'van den'],
    titles: [
      'Dr.',
      'Doktor',
      'Frau Dr.',
      'Professorin',
      'Professor',
      'Rechtsanwältin',
      'Rechtsanwalt',
      'Schwester',
      'Pfleger',
      'Richterin',
      'Richter',
      'Kommissarin',
      'Hauptkommissar',
    ],
  },
  fr: {
    given: ['louis', 'léa', 'hugo', 'inès', 'gabriel', 'jade', 'arthur', 'louise', 'raphaël', 'zoé'],
    surnames: [
      'petit',
      'roux',
      'fournier',
      'girard',
      'bonnet',
      'lambert',
      'fontaine',
      'rousseau',
      'vincent',
      'mercier',
    ],
    particles: ["d'", 'de', 'de la', 'du'],
    titles: [
      'le docteur',
      'la docteure',
      'le professeur',
      'la professeure',
      'maître',
      "l'avocate",
      "l'infirmière",
      "l'infirmier",
      'la juge',
      'le juge',
      "l'agent",
      'le lieutenant',
      'le capitaine',
    ],
  },
  it: {
    given: [
      'leonardo',
      'sofia',
      'francesco',
      'aurora',
      'alessandro',
      'ginevra',
      'lorenzo',
      'beatrice',
      'mattia',
      'chiara',
    ],
    surnames: ['esposito', 'romano', 'colombo', 'ricci', 'marino', 'greco', 'bruno', 'gallo', 'conti', 'mancini'],
    particles: ['della', 'di', 'de', 'dal'],
    titles: [
      'la dottoressa',
      'il dottor',
      'il dottore',
      'il professor',
      'la professoressa',
      "l'avvocato",
      "l'avvocata",
      "l'infermiera",
      "l'infermiere",
      'il giudice',
      'la giudice',
      "l'agente",
      'il maresciallo',
      "l'ispettore",
    ],
  },
  es: {
    given: ['hugo', 'lucía', 'martín', 'sofía', 'mateo', 'martina', 'pablo', 'valeria', 'álvaro', 'carmen'],
    surnames: ['garcía', 'fernández', 'lópez', 'martínez', 'sánchez', 'pérez', 'gómez', 'ruiz', 'díaz', 'moreno'],
    particles: ['de los', 'del', 'de la', 'de'],
    titles: [
      'el doctor',
      'la doctora',
      'el profesor',
      'la profesora',
      'el abogado',
      'la abogada',
      'la enfermera',
      'el enfermero',
      'el juez',
      'la jueza',
      'el agente',
      'el sargento',
      'la inspectora',
    ],
  },
  pt: {
    given: ['joão', 'maria', 'tiago', 'beatriz', 'rodrigo', 'leonor', 'duarte', 'matilde', 'afonso', 'inês'],
    surnames: [
      'silva',
      'santos',
      'ferreira',
      'pereira',
      'oliveira',
      'costa',
      'rodrigues',
      'martins',
      'sousa',
      'fernandes',
    ],
    particles: ['dos', 'da', 'de', 'das'],
    titles: [
      'o doutor',
      'a doutora',
      'o professor',
      'a professora',
      'o advogado',
      'a advogada',
      'a enfermeira',
      'o enfermeiro',
      'o juiz',
      'a juíza',
      'o agente',
      'o sargento',
      'a inspetora',
    ],
  },
  nl: {
    given: ['noah', 'julia', 'sem', 'mila', 'lucas', 'tess', 'finn', 'sara', 'bram', 'fleur'],
    surnames: [
      'de jong',
      'de vries',
      'van dijk',
      'dekker',
      'brouwer',
      'de groot',
      'hendriks',
      'kok',
      'peters',
      'willems',
    ],
    particles: ["van 't", 'van der', 'van den', 'ter', 'de'],
    titles: [
      'dokter',
      'de dokter',
      'huisarts',
      'professor',
      'advocaat',
      'mr.',
      'verpleegkundige',
      'zuster',
      'rechter',
      'agent',
      'brigadier',
      'inspecteur',
    ],
  },
  sv: {
    given: ['erik', 'elsa', 'oskar', 'astrid', 'viktor', 'maja', 'axel', 'ebba', 'nils', 'alva'],
    surnames: [
      'lindqvist',
      'bergström',
      'nyberg',
      'holm',
      'sandberg',
      'forsberg',
      'lundgren',
      'engström',
      'hedlund',
      'sjöberg',
    ],
    particles: ['af', 'von', 'de'],
    titles: [
      'doktor',
      'läkaren',
      'dr',
      'professor',
      'advokat',
      'advokaten',
      'sjuksköterskan',
      'sjuksköterska',
      'domare',
      'domaren',
      'polisinspektör',
      'kommissarie',
    ],
  },
  da: {
    given: ['mads', 'freja', 'magnus', 'ida', 'frederik', 'sofie', 'emil', 'laura', 'oscar', 'clara'],
    surnames: [
      'jensen',
      'nielsen',
      'hansen',
      'pedersen',
      'andersen',
      'christensen',
      'larsen',
      'sørensen',
      'rasmussen',
      'jørgensen',
    ],
    particles: ['af', 'von', 'de'],
    titles: [
      'læge',
      'lægen',
      'doktor',
      'professor',
      'advokat',
      'advokaten',
      'sygeplejerske',
      'sygeplejersken',
      'dommer',
      'dommeren',
      'betjent',
      'kommissær',
      'politiassistent',
    ],
  },
  nb: {
    given: ['jakob', 'nora', 'filip', 'ingrid', 'henrik', 'emma', 'sander', 'sofie', 'eirik', 'thea'],
    surnames: ['johansen', 'olsen', 'berg', 'haugen', 'hagen', 'bakken', 'solberg', 'moen', 'dahl', 'lie'],
    particles: ['af', 'von', 'de'],
    titles: [
      'lege',
      'legen',
      'doktor',
      'professor',
      'advokat',
      'advokaten',
      'sykepleier',
      'sykepleieren',
      'dommer',
      'dommeren',
      'politibetjent',
      'politioverbetjent',
      'lensmann',
    ],
  },
  pl: {
    given: ['jakub', 'zuzanna', 'antoni', 'julia', 'szymon', 'maja', 'filip', 'hanna', 'wojciech', 'alicja'],
    surnames: [
      'kowalczyk',
      'wójcik',
      'kamiński',
      'lewandowski',
      'zieliński',
      'szymański',
      'woźniak',
      'dąbrowski',
      'kozłowski',
      'jankowski',
    ],
    particles: ['de', 'von'],
    titles: [
      'doktor',
      'pani doktor',
      'lekarz',
      'profesor',
      'pani profesor',
      'mecenas',
      'adwokat',
      'pielęgniarka',
      'siostra',
      'sędzia',
      'komisarz',
      'aspirant',
    ],
  },
};

// Templates per part, class and language. Slots: {NAME} {NAME2} {NAME3} full names, {GIVEN} the
// given name of {NAME} alone, {SG} "Surname, Given", {SURNAME} a surname after {T} (a title),
// {FAM} a family-name-first name, {PART} a name with a particle, {lg}/{lg2} lower-case given
// names, {lname} a lower-case full name, {IBAN} {CARD}, {PHONE_TRUNK} {PHONE_SLASH} {PHONE_NAT},
// {DOB} a date of birth in words, {ADDR} an address whose street has no type word.
const T = {
  tuning: {
    list: {
      en: [
        'Attendees: {NAME}, {NAME2}, {NAME3}\nAgenda: ⟦budget⟧ and ⟦hiring⟧\nAction: {GIVEN} to send the ⟦minutes⟧ by ⟦Friday⟧.',
        'Cc: {NAME}, {NAME2}\n\nPlease find the ⟦report⟧ attached.',
        'Present:\n{NAME}\n{NAME2}\n{NAME3}\n\nAction: {GIVEN} to book the ⟦room⟧.',
      ],
      de: [
        'Teilnehmer: {NAME}, {NAME2}, {NAME3}\nThemen: ⟦Budget⟧ und ⟦Planung⟧\nAufgabe: {GIVEN} schickt das ⟦Protokoll⟧ bis ⟦Freitag⟧.',
        'Cc: {NAME}, {NAME2}\n\nAnbei der ⟦Bericht⟧.',
        'Anwesend:\n{NAME}\n{NAME2}\n{NAME3}\n\nAufgabe: {GIVEN} bucht den ⟦Raum⟧.',
      ],
      fr: [
        'Participants : {NAME}, {NAME2}, {NAME3}\nOrdre du jour : ⟦budget⟧ et ⟦recrutement⟧\nAction : {GIVEN} envoie le ⟦compte rendu⟧ avant ⟦vendredi⟧.',
        'Cc : {NAME}, {NAME2}\n\nVeuillez trouver le ⟦rapport⟧ ci-joint.',
        'Présents :\n{NAME}\n{NAME2}\n{NAME3}\n\nAction : {GIVEN} réserve la ⟦salle⟧.',
      ],
      it: [
        'Partecipanti: {NAME}, {NAME2}, {NAME3}\nOrdine del giorno: ⟦bilancio⟧ e ⟦assunzioni⟧\nAzione: {GIVEN} invia il ⟦verbale⟧ entro ⟦venerdì⟧.',
        'Cc: {NAME}, {NAME2}\n\nIn allegato il ⟦rapporto⟧.',
        'Presenti:\n{NAME}\n{NAME2}\n{NAME3}\n\nAzione: {GIVEN} prenota la ⟦sala⟧.',
      ],
      es: [
        'Asistentes: {NAME}, {NAME2}, {NAME3}\nOrden del día: ⟦presupuesto⟧ y ⟦contratación⟧\nAcción: {GIVEN} envía el ⟦acta⟧ antes del ⟦viernes⟧.',
        'Cc: {NAME}, {NAME2}\n\nAdjunto el ⟦informe⟧.',
        'Presentes:\n{NAME}\n{NAME2}\n{NAME3}\n\nAcción: {GIVEN} reserva la ⟦sala⟧.',
      ],
      pt: [
        'Participantes: {NAME}, {NAME2}, {NAME3}\nOrdem de trabalhos: ⟦orçamento⟧ e ⟦contratações⟧\nAção: {GIVEN} envia a ⟦ata⟧ até ⟦sexta-feira⟧.',
        'Cc: {NAME}, {NAME2}\n\nSegue em anexo o ⟦relatório⟧.',
        'Presentes:\n{NAME}\n{NAME2}\n{NAME3}\n\nAção: {GIVEN} reserva a ⟦sala⟧.',
      ],
      nl: [
        'Aanwezig: {NAME}, {NAME2}, {NAME3}\nAgenda: ⟦begroting⟧ en ⟦werving⟧\nActie: {GIVEN} stuurt de ⟦notulen⟧ voor ⟦vrijdag⟧.',
        'Cc: {NAME}, {NAME2}\n\nIn de bijlage het ⟦rapport⟧.',
        'Deelnemers:\n{NAME}\n{NAME2}\n{NAME3}\n\nActie: {GIVEN} reserveert de ⟦zaal⟧.',
      ],
      sv: [
        'Närvarande: {NAME}, {NAME2}, {NAME3}\nDagordning: ⟦budget⟧ och ⟦rekrytering⟧\nÅtgärd: {GIVEN} skickar ⟦protokollet⟧ före ⟦fredag⟧.',
        'Kopia: {NAME}, {NAME2}\n\nBifogar ⟦rapporten⟧.',
        'Deltagare:\n{NAME}\n{NAME2}\n{NAME3}\n\nÅtgärd: {GIVEN} bokar ⟦rummet⟧.',
      ],
      da: [
        'Til stede: {NAME}, {NAME2}, {NAME3}\nDagsorden: ⟦budget⟧ og ⟦rekruttering⟧\nOpgave: {GIVEN} sender ⟦referatet⟧ inden ⟦fredag⟧.',
        'Cc: {NAME}, {NAME2}\n\nVedhæftet ⟦rapporten⟧.',
        'Deltagere:\n{NAME}\n{NAME2}\n{NAME3}\n\nOpgave: {GIVEN} booker ⟦lokalet⟧.',
      ],
      nb: [
        'Til stede: {NAME}, {NAME2}, {NAME3}\nAgenda: ⟦budsjett⟧ og ⟦rekruttering⟧\nOppgave: {GIVEN} sender ⟦referatet⟧ innen ⟦fredag⟧.',
        'Kopi: {NAME}, {NAME2}\n\nVedlagt ⟦rapporten⟧.',
        'Deltakere:\n{NAME}\n{NAME2}\n{NAME3}\n\nOppgave: {GIVEN} booker ⟦rommet⟧.',
      ],
      pl: [
        'Obecni: {NAME}, {NAME2}, {NAME3}\nPorządek obrad: ⟦budżet⟧ i ⟦rekrutacja⟧\nZadanie: {GIVEN} wysyła ⟦protokół⟧ do ⟦piątku⟧.',
        'DW: {NAME}, {NAME2}\n\nW załączniku ⟦raport⟧.',
        'Uczestnicy:\n{NAME}\n{NAME2}\n{NAME3}\n\nZadanie: {GIVEN} rezerwuje ⟦salę⟧.',
      ],
    },
    surnameFirst: {
      en: ['Attendees: {SG}; {SG2}; {SG3}\nThe ⟦review⟧ starts at ⟦10:00⟧.'],
      de: ['Teilnehmer: {SG}; {SG2}; {SG3}\nDie ⟦Besprechung⟧ beginnt um ⟦10:00⟧.'],
      fr: ['Participants : {SG} ; {SG2} ; {SG3}\nLa ⟦réunion⟧ commence à ⟦10 h⟧.'],
      it: ['Partecipanti: {SG}; {SG2}; {SG3}\nLa ⟦riunione⟧ inizia alle ⟦10:00⟧.'],
      es: ['Asistentes: {SG}; {SG2}; {SG3}\nLa ⟦reunión⟧ empieza a las ⟦10:00⟧.'],
      pt: ['Participantes: {SG}; {SG2}; {SG3}\nA ⟦reunião⟧ começa às ⟦10h⟧.'],
      nl: ['Aanwezig: {SG}; {SG2}; {SG3}\nHet ⟦overleg⟧ begint om ⟦10:00⟧.'],
      sv: ['Närvarande: {SG}; {SG2}; {SG3}\n⟦Mötet⟧ börjar ⟦10:00⟧.'],
      da: ['Til stede: {SG}; {SG2}; {SG3}\n⟦Mødet⟧ begynder ⟦10:00⟧.'],
      nb: ['Til stede: {SG}; {SG2}; {SG3}\n⟦Møtet⟧ begynner ⟦10:00⟧.'],
      pl: ['Obecni: {SG}; {SG2}; {SG3}\n⟦Spotkanie⟧ zaczyna się o ⟦10:00⟧.'],
    },
    title: {
      en: [
        '{T} {SURNAME} said the ⟦results⟧ look fine.',
        'I have an appointment with {T} {SURNAME} on ⟦Tuesday⟧.',
        'Please call {T} {SURNAME} about the ⟦invoice⟧.',
      ],
      de: [
        '{T} {SURNAME} sagt, die ⟦Werte⟧ sind gut.',
        'Ich habe am ⟦Dienstag⟧ einen Termin bei {T} {SURNAME}.',
        'Bitte ruf {T} {SURNAME} wegen der ⟦Rechnung⟧ an.',
      ],
      fr: [
        '{T} {SURNAME} dit que les ⟦résultats⟧ sont bons.',
        "J'ai rendez-vous ⟦mardi⟧ avec {T} {SURNAME}.",
        'Appelle {T} {SURNAME} pour la ⟦facture⟧.',
      ],
      it: [
        '{T} {SURNAME} dice che gli ⟦esami⟧ vanno bene.',
        'Ho un appuntamento ⟦martedì⟧ con {T} {SURNAME}.',
        'Chiama {T} {SURNAME} per la ⟦fattura⟧.',
      ],
      es: [
        '{T} {SURNAME} dice que los ⟦resultados⟧ están bien.',
        'Tengo cita el ⟦martes⟧ con {T} {SURNAME}.',
        'Llama a {T} {SURNAME} por la ⟦factura⟧.',
      ],
      pt: [
        '{T} {SURNAME} diz que os ⟦resultados⟧ estão bons.',
        'Tenho consulta na ⟦terça-feira⟧ com {T} {SURNAME}.',
        'Liga a {T} {SURNAME} por causa da ⟦fatura⟧.',
      ],
      nl: [
        '{T} {SURNAME} zegt dat de ⟦uitslagen⟧ goed zijn.',
        'Ik heb ⟦dinsdag⟧ een afspraak met {T} {SURNAME}.',
        'Bel {T} {SURNAME} over de ⟦factuur⟧.',
      ],
      sv: [
        '{T} {SURNAME} säger att ⟦proverna⟧ ser bra ut.',
        'Jag har en tid hos {T} {SURNAME} på ⟦tisdag⟧.',
        'Ring {T} {SURNAME} om ⟦fakturan⟧.',
      ],
      da: [
        '{T} {SURNAME} siger, at ⟦prøverne⟧ ser fine ud.',
        'Jeg har en tid hos {T} {SURNAME} på ⟦tirsdag⟧.',
        'Ring til {T} {SURNAME} om ⟦fakturaen⟧.',
      ],
      nb: [
        '{T} {SURNAME} sier at ⟦prøvene⟧ ser fine ut.',
        'Jeg har time hos {T} {SURNAME} på ⟦tirsdag⟧.',
        'Ring {T} {SURNAME} om ⟦fakturaen⟧.',
      ],
      pl: [
        '{T} {SURNAME} mówi, że ⟦wyniki⟧ są dobre.',
        'We ⟦wtorek⟧ mam wizytę, przyjmuje {T} {SURNAME}.',
        'Zadzwoń do {T} {SURNAME} w sprawie ⟦faktury⟧.',
      ],
    },
    familyFirst: {
      en: ['My new colleague {FAM} starts on ⟦Monday⟧.', 'Please add {FAM} to the ⟦project⟧.'],
      de: ['Mein neuer Kollege {FAM} fängt am ⟦Montag⟧ an.', 'Bitte nimm {FAM} ins ⟦Projekt⟧ auf.'],
      fr: ['Mon nouveau collègue {FAM} commence ⟦lundi⟧.', 'Ajoute {FAM} au ⟦projet⟧, stp.'],
      it: ['Il mio nuovo collega {FAM} inizia ⟦lunedì⟧.', 'Aggiungi {FAM} al ⟦progetto⟧.'],
      es: ['Mi nuevo compañero {FAM} empieza el ⟦lunes⟧.', 'Añade a {FAM} al ⟦proyecto⟧.'],
      pt: ['O meu novo colega {FAM} começa na ⟦segunda-feira⟧.', 'Adiciona {FAM} ao ⟦projeto⟧.'],
      nl: ['Mijn nieuwe collega {FAM} begint ⟦maandag⟧.', 'Voeg {FAM} toe aan het ⟦project⟧.'],
      sv: ['Min nya kollega {FAM} börjar på ⟦måndag⟧.', 'Lägg till {FAM} i ⟦projektet⟧.'],
      da: ['Min nye kollega {FAM} starter på ⟦mandag⟧.', 'Tilføj {FAM} til ⟦projektet⟧.'],
      nb: ['Min nye kollega {FAM} begynner på ⟦mandag⟧.', 'Legg til {FAM} i ⟦prosjektet⟧.'],
      pl: ['Mój nowy kolega {FAM} zaczyna w ⟦poniedziałek⟧.', 'Dodaj {FAM} do ⟦projektu⟧.'],
    },
    particle: {
      en: [
        'Name: {PART}\nCity: ⟦Leeds⟧',
        'I spoke to {PART} about the ⟦lease⟧.',
        'Yesterday {PART} signed the ⟦lease⟧.',
      ],
      de: [
        'Name: {PART}\nOrt: ⟦Kassel⟧',
        'Ich habe mit {PART} über den ⟦Vertrag⟧ gesprochen.',
        'Gestern hat {PART} den ⟦Vertrag⟧ unterschrieben.',
      ],
      fr: ['Nom : {PART}\nVille : ⟦Nantes⟧', "J'ai parlé avec {PART} du ⟦bail⟧.", 'Hier, {PART} a signé le ⟦bail⟧.'],
      it: [
        'Nome: {PART}\nCittà: ⟦Bari⟧',
        'Ho parlato con {PART} del ⟦contratto⟧.',
        'Ieri {PART} ha firmato il ⟦contratto⟧.',
      ],
      es: [
        'Nombre: {PART}\nCiudad: ⟦Murcia⟧',
        'Hablé con {PART} sobre el ⟦contrato⟧.',
        'Ayer {PART} firmó el ⟦contrato⟧.',
      ],
      pt: [
        'Nome: {PART}\nCidade: ⟦Braga⟧',
        'Falei com {PART} sobre o ⟦contrato⟧.',
        'Ontem {PART} assinou o ⟦contrato⟧.',
      ],
      nl: [
        'Naam: {PART}\nWoonplaats: ⟦Zwolle⟧',
        'Ik heb met {PART} over het ⟦contract⟧ gesproken.',
        'Gisteren heeft {PART} het ⟦contract⟧ getekend.',
      ],
      sv: ['Namn: {PART}\nOrt: ⟦Umeå⟧', 'Jag pratade med {PART} om ⟦avtalet⟧.', 'Igår skrev {PART} under ⟦avtalet⟧.'],
      da: [
        'Navn: {PART}\nBy: ⟦Odense⟧',
        'Jeg talte med {PART} om ⟦kontrakten⟧.',
        'I går underskrev {PART} ⟦kontrakten⟧.',
      ],
      nb: [
        'Navn: {PART}\nSted: ⟦Bodø⟧',
        'Jeg snakket med {PART} om ⟦kontrakten⟧.',
        'I går signerte {PART} ⟦kontrakten⟧.',
      ],
      pl: [
        'Imię i nazwisko: {PART}\nMiasto: ⟦Lublin⟧',
        'Pismo w sprawie ⟦umowy⟧ podpisał {PART}.',
        'Wczoraj {PART} podpisał ⟦umowę⟧.',
      ],
    },
    lowerChat: {
      en: [
        'lunch with {lg} and {lg2} tomorrow?',
        'staying at {lg} with {lg2} this weekend',
        'heading over to {lg} with {lg2} after work',
        '{lg} and {lg2} are coming round later',
      ],
      de: [
        'morgen essen mit {lg} und {lg2}?',
        'bin am wochenende bei {lg} und {lg2}',
        'heute abend sind {lg} und {lg2} da',
        'später zu {lg} mit {lg2}?',
      ],
      fr: [
        'déjeuner avec {lg} et {lg2} demain ?',
        'je dors chez {lg} et {lg2} ce week-end',
        'ce soir {lg} et {lg2} passent à la maison',
        'on mange chez {lg} avec {lg2} ?',
      ],
      it: [
        'pranzo con {lg} e {lg2} domani?',
        'stasera esco con {lg} e {lg2}',
        'domani vengono {lg} e {lg2} a cena',
        'siamo da {lg} con {lg2} stasera',
      ],
      es: [
        '¿comemos mañana con {lg} y {lg2}?',
        'esta noche salgo con {lg} y {lg2}',
        'mañana vienen {lg} y {lg2} a cenar',
        'estoy en casa de {lg} con {lg2}',
      ],
      pt: [
        'almoço amanhã com {lg} e {lg2}?',
        'hoje janto com {lg} e {lg2}',
        'amanhã vêm o {lg} e a {lg2} jantar',
        'estou em casa do {lg} com a {lg2}',
      ],
      nl: [
        'morgen lunchen met {lg} en {lg2}?',
        'dit weekend logeer ik bij {lg} en {lg2}',
        'vanavond komen {lg} en {lg2} eten',
        'ik ben bij {lg} met {lg2}',
      ],
      sv: [
        'lunch imorgon med {lg} och {lg2}?',
        'i helgen bor jag hos {lg} och {lg2}',
        'ikväll kommer {lg} och {lg2} på middag',
        'är hos {lg} med {lg2} nu',
      ],
      da: [
        'frokost i morgen med {lg} og {lg2}?',
        'i weekenden bor jeg hos {lg} og {lg2}',
        'i aften kommer {lg} og {lg2} til middag',
        'er hos {lg} med {lg2} nu',
      ],
      nb: [
        'lunsj i morgen med {lg} og {lg2}?',
        'i helgen bor jeg hos {lg} og {lg2}',
        'i kveld kommer {lg} og {lg2} på middag',
        'er hos {lg} med {lg2} nå',
      ],
      pl: [
        'jutro na obiad idą {lg} i {lg2}?',
        'dziś wieczorem przychodzą {lg} i {lg2}',
        'wieczorem wpadają {lg} i {lg2}',
        'jestem u {lg} z {lg2}',
      ],
    },
    noCue: {
      sv: [
        '{NAME} kommer till ⟦kontoret⟧ imorgon.',
        'Igår åt {NAME} middag hos oss.',
        'Har {NAME} svarat på ⟦mejlet⟧?',
        'Paketet lämnades till {NAME} i går.',
      ],
      da: [
        '{NAME} kommer på ⟦kontoret⟧ i morgen.',
        'I går spiste {NAME} middag hos os.',
        'Har {NAME} svaret på ⟦mailen⟧?',
        'Pakken blev afleveret til {NAME} i går.',
      ],
      nb: [
        '{NAME} kommer på ⟦kontoret⟧ i morgen.',
        'I går spiste {NAME} middag hos oss.',
        'Har {NAME} svart på ⟦e-posten⟧?',
        'Pakken ble levert til {NAME} i går.',
      ],
    },
    listOfThree: {
      en: [
        '{GIVEN}, {NAME2} and {GIVEN3} will bring the ⟦cake⟧.',
        'Please invite {GIVEN}, {NAME2} and {GIVEN3} to the ⟦meeting⟧.',
      ],
      de: ['{GIVEN}, {NAME2} und {GIVEN3} bringen den ⟦Kuchen⟧ mit.', 'Sag {GIVEN}, {NAME2} und {GIVEN3} ⟦Bescheid⟧.'],
      fr: [
        '{GIVEN}, {NAME2} et {GIVEN3} apportent le ⟦gâteau⟧.',
        'Merci à {GIVEN}, {NAME2} et {GIVEN3} pour leur ⟦aide⟧ !',
      ],
      it: ['{GIVEN}, {NAME2} e {GIVEN3} portano la ⟦torta⟧.', 'Grazie a {GIVEN}, {NAME2} e {GIVEN3} per l’⟦aiuto⟧.'],
      es: ['{GIVEN}, {NAME2} y {GIVEN3} traen la ⟦tarta⟧.', 'Gracias a {GIVEN}, {NAME2} y {GIVEN3} por la ⟦ayuda⟧.'],
      pt: ['{GIVEN}, {NAME2} e {GIVEN3} trazem o ⟦bolo⟧.', 'Obrigado ao {GIVEN}, {NAME2} e {GIVEN3} pela ⟦ajuda⟧.'],
      nl: [
        '{GIVEN}, {NAME2} en {GIVEN3} nemen de ⟦taart⟧ mee.',
        'Bedankt {GIVEN}, {NAME2} en {GIVEN3} voor de ⟦hulp⟧.',
      ],
      sv: ['{GIVEN}, {NAME2} och {GIVEN3} tar med ⟦tårtan⟧.', 'Tack {GIVEN}, {NAME2} och {GIVEN3} för ⟦hjälpen⟧.'],
      da: ['{GIVEN}, {NAME2} og {GIVEN3} tager ⟦kagen⟧ med.', 'Tak til {GIVEN}, {NAME2} og {GIVEN3} for ⟦hjælpen⟧.'],
      nb: ['{GIVEN}, {NAME2} og {GIVEN3} tar med ⟦kaken⟧.', 'Takk til {GIVEN}, {NAME2} og {GIVEN3} for ⟦hjelpen⟧.'],
      pl: ['{GIVEN}, {NAME2} i {GIVEN3} przyniosą ⟦tort⟧.', 'Dziękuję {GIVEN}, {NAME2} i {GIVEN3} za ⟦pomoc⟧.'],
    },
    phone: {
      en: ['My personal number is {PHONE_NAT}, or +44 {PHONE_TRUNK} at work.', 'Emergency contact: {PHONE_SLASH}'],
      de: ['Meine Handynummer ist {PHONE_NAT}, im Büro +49 {PHONE_TRUNK}.', 'Notfallkontakt: {PHONE_SLASH}'],
      fr: ['Mon numéro perso est le {PHONE_NAT}, au bureau +33 {PHONE_TRUNK}.', "Contact d'urgence : {PHONE_SLASH}"],
      it: [
        'Il mio numero personale è {PHONE_NAT}, in ufficio +39 {PHONE_TRUNK}.',
        'Contatto di emergenza: {PHONE_SLASH}',
      ],
      es: [
        'Mi número personal es {PHONE_NAT}, en la oficina +34 {PHONE_TRUNK}.',
        'Contacto de emergencia: {PHONE_SLASH}',
      ],
      pt: [
        'O meu número pessoal é {PHONE_NAT}, no escritório +351 {PHONE_TRUNK}.',
        'Contacto de emergência: {PHONE_SLASH}',
      ],
      nl: ['Mijn privénummer is {PHONE_NAT}, op kantoor +31 {PHONE_TRUNK}.', 'Noodcontact: {PHONE_SLASH}'],
      sv: ['Mitt privata nummer är {PHONE_NAT}, på jobbet +46 {PHONE_TRUNK}.', 'Kontakt vid nödfall: {PHONE_SLASH}'],
      da: ['Mit private nummer er {PHONE_NAT}, på kontoret +45 {PHONE_TRUNK}.', 'Nødkontakt: {PHONE_SLASH}'],
      nb: ['Mitt private nummer er {PHONE_NAT}, på kontoret +47 {PHONE_TRUNK}.', 'Nødkontakt: {PHONE_SLASH}'],
      pl: ['Mój prywatny numer to {PHONE_NAT}, w biurze +48 {PHONE_TRUNK}.', 'Kontakt awaryjny: {PHONE_SLASH}'],
    },
    birthDate: {
      en: ['I was born on {DOB}.'],
      de: ['Ich bin am {DOB} geboren.'],
      fr: ['Je suis né le {DOB}.'],
      it: ['Sono nato il {DOB}.'],
      es: ['Nací el {DOB}.'],
      pt: ['Nasci a {DOB}.'],
      nl: ['Ik ben geboren op {DOB}.'],
      sv: ['Jag är född den {DOB}.'],
      da: ['Jeg er født den {DOB}.'],
      nb: ['Jeg er født {DOB}.'],
      pl: ['Urodziłem się {DOB}.'],
    },
    address: {
      de: ['Die neue Adresse ist {ADDR}.'],
      es: ['La nueva dirección es {ADDR}.'],
      nl: ['Het nieuwe adres is {ADDR}.'],
      sv: ['Den nya adressen är {ADDR}.'],
      da: ['Den nye adresse er {ADDR}.'],
      nb: ['Den nye adressen er {ADDR}.'],
    },
    floor: {
      en: ['Pay the rent to {IBAN}; the card {CARD} is blocked.'],
      de: ['Die Miete bitte an {IBAN}; die Karte {CARD} ist gesperrt.'],
      fr: ['Le loyer va sur {IBAN} ; la carte {CARD} est bloquée.'],
      it: ["L'affitto va su {IBAN}; la carta {CARD} è bloccata."],
      es: ['El alquiler va a {IBAN}; la tarjeta {CARD} está bloqueada.'],
      pt: ['A renda vai para {IBAN}; o cartão {CARD} está bloqueado.'],
      nl: ['De huur naar {IBAN}; de kaart {CARD} is geblokkeerd.'],
      sv: ['Hyran till {IBAN}; kortet {CARD} är spärrat.'],
      da: ['Huslejen til {IBAN}; kortet {CARD} er spærret.'],
      nb: ['Husleien til {IBAN}; kortet {CARD} er sperret.'],
      pl: ['Czynsz na {IBAN}; karta {CARD} jest zablokowana.'],
    },
    ordinaryWords: {
      en: [
        '⟦Hope⟧ you are well. The ⟦light⟧ in the hall is broken and my ⟦Mercedes⟧ is in the garage until ⟦Easter Monday⟧.',
        'Remind me tomorrow at 9 to ⟦call⟧ {GIVEN}. We meet on ⟦Microsoft Teams⟧.',
        'We still have ⟦Hope⟧, and the ⟦Light⟧ festival starts after ⟦Boxing Day⟧. My ⟦Skoda⟧ is booked in; the ⟦Google Meet⟧ link is in the invite.',
      ],
      de: [
        '⟦Termine⟧ gibt es erst nach ⟦Ostermontag⟧. ⟦Rechnungen⟧ bitte an die Buchhaltung.',
        'Erinnere mich morgen um 9, {GIVEN} ⟦anzurufen⟧. ⟦Unterlagen⟧ liegen im Büro.',
        '⟦Rosen⟧ schneiden wir im Herbst. ⟦Frieden⟧ und ⟦Sonne⟧ wünscht die Nachbarschaft bis ⟦Pfingstmontag⟧; mein ⟦Opel⟧ steht vor der Tür.',
      ],
      fr: [
        '⟦Espérance⟧ de vie, ⟦lumière⟧ du jour : rien ne change avant le ⟦lundi de Pâques⟧.',
        'Rappelle-moi demain à 9 h d’⟦appeler⟧ {GIVEN}. On se voit sur ⟦Microsoft Teams⟧.',
        "Mon ⟦Peugeot⟧ reste au garage jusqu'au ⟦lundi de Pentecôte⟧ ; la réunion passe sur ⟦Google Meet⟧.",
      ],
      it: [
        'Il negozio resta chiuso a ⟦Pasquetta⟧ e la mia ⟦Mercedes⟧ è dal meccanico.',
        'Ricordami domani alle 9 di ⟦chiamare⟧ {GIVEN}. Ci vediamo su ⟦Microsoft Teams⟧.',
        'La mia ⟦Fiat⟧ resta in officina fino a ⟦Venerdì Santo⟧, poi andiamo a ⟦Castel del Piano⟧; ci colleghiamo su ⟦Google Meet⟧.',
      ],
      es: [
        'La oficina cierra el ⟦Lunes de Pascua⟧ y mi ⟦Mercedes⟧ sigue en el taller.',
        'Recuérdame mañana a las 9 ⟦llamar⟧ a {GIVEN}. Nos vemos en ⟦Microsoft Teams⟧.',
        'Mi ⟦Seat⟧ sale del taller el ⟦Jueves Santo⟧ y vamos a ⟦Villanueva del Arzobispo⟧. Hablamos por ⟦Google Meet⟧.',
      ],
      pt: [
        'A loja fecha na ⟦Segunda-feira de Páscoa⟧ e o meu ⟦Mercedes⟧ está na oficina.',
        'Lembra-me amanhã às 9 de ⟦ligar⟧ à {GIVEN}. Falamos no ⟦Microsoft Teams⟧.',
        'O meu ⟦Renault⟧ só fica pronto na ⟦Sexta-feira Santa⟧ e vamos a ⟦Vila Nova de Cerveira⟧; falamos no ⟦Google Meet⟧.',
      ],
      nl: [
        'De winkel is dicht op ⟦tweede paasdag⟧ en mijn ⟦Mercedes⟧ staat in de garage.',
        'Herinner me morgen om 9 uur om {GIVEN} te ⟦bellen⟧. We spreken via ⟦Microsoft Teams⟧.',
        '⟦Hoop⟧ doet leven. Mijn ⟦Volvo⟧ staat tot ⟦tweede pinksterdag⟧ bij de garage; we bellen via ⟦Google Meet⟧.',
      ],
      sv: [
        'Butiken är stängd på ⟦annandag påsk⟧ och min ⟦Mercedes⟧ står på verkstaden.',
        'Påminn mig imorgon kl 9 att ⟦ringa⟧ {GIVEN}. Vi ses på ⟦Microsoft Teams⟧.',
        'Min ⟦Saab⟧ är på service till ⟦långfredag⟧, så vi tar mötet i ⟦Google Meet⟧. ⟦Frid⟧ och ro önskar vi alla.',
      ],
      da: [
        'Butikken er lukket ⟦2. påskedag⟧, og min ⟦Mercedes⟧ er på værkstedet.',
        'Mind mig om i morgen kl. 9 at ⟦ringe⟧ til {GIVEN}. Vi ses på ⟦Microsoft Teams⟧.',
        '⟦Storm⟧ og regn hele weekenden, så min ⟦Toyota⟧ bliver i garagen til ⟦store bededag⟧. Vi mødes på ⟦Google Meet⟧.',
      ],
      nb: [
        'Butikken er stengt ⟦andre påskedag⟧, og min ⟦Mercedes⟧ står på verkstedet.',
        'Minn meg på i morgen kl. 9 å ⟦ringe⟧ {GIVEN}. Vi ses på ⟦Microsoft Teams⟧.',
        '⟦Storm⟧ og regn hele helgen, så min ⟦Tesla⟧ står i garasjen til ⟦andre pinsedag⟧. Vi ses på ⟦Google Meet⟧.',
      ],
      pl: [
        '⟦Nowy⟧ sklep jest zamknięty w ⟦Poniedziałek Wielkanocny⟧. ⟦Ważne⟧ dokumenty są w biurze.',
        'Przypomnij mi jutro o 9: ⟦zadzwonić⟧, {GIVEN} czeka. Widzimy się na ⟦Microsoft Teams⟧.',
        '⟦Stary⟧ dom sprzedamy po ⟦Bożym Ciele⟧. ⟦Cichy⟧ pokój jest wolny; spotkanie na ⟦Google Meet⟧.',
      ],
    },
    publicWorks: {
      en: [
        'We read ⟦Great Expectations⟧ by ⟦Charles Dickens⟧ and saw a painting by ⟦J. M. W. Turner⟧.',
        'My book club picked ⟦Mrs Dalloway⟧ by ⟦Virginia Woolf⟧, and on the radio ⟦Elton John⟧ sang before an interview with ⟦David Attenborough⟧.',
      ],
      de: [
        'Wir lesen ⟦Der Zauberberg⟧ von ⟦Thomas Mann⟧ und sehen Bilder von ⟦Caspar David Friedrich⟧.',
        'Im Theater läuft ⟦Die Physiker⟧ von ⟦Friedrich Dürrenmatt⟧, danach singt ⟦Herbert Grönemeyer⟧.',
      ],
      fr: [
        'Nous lisons ⟦Les Misérables⟧ de ⟦Victor Hugo⟧ et regardons un tableau de ⟦Claude Monet⟧.',
        'Ce soir on relit ⟦Le Rouge et le Noir⟧ de ⟦Stendhal⟧ et on écoute ⟦Édith Piaf⟧.',
      ],
      it: [
        'Leggiamo ⟦Il barone rampante⟧ di ⟦Italo Calvino⟧ e guardiamo un quadro di ⟦Caravaggio⟧.',
        'Stasera rileggo ⟦La coscienza di Zeno⟧ di ⟦Italo Svevo⟧ e ascolto ⟦Lucio Dalla⟧.',
      ],
      es: [
        'Leemos ⟦Don Quijote⟧ de ⟦Miguel de Cervantes⟧ y vemos un cuadro de ⟦Diego Velázquez⟧.',
        'Esta semana leo ⟦La casa de Bernarda Alba⟧ de ⟦Federico García Lorca⟧ y escucho a ⟦Joan Manuel Serrat⟧.',
      ],
      pt: [
        'Lemos ⟦Os Lusíadas⟧ de ⟦Luís de Camões⟧ e poemas de ⟦Fernando Pessoa⟧.',
        'Esta semana leio ⟦Ensaio sobre a Cegueira⟧ de ⟦José Saramago⟧ e ouço ⟦Mariza⟧ e ⟦Carlos Paredes⟧.',
      ],
      nl: [
        'We lezen ⟦Max Havelaar⟧ van ⟦Multatuli⟧ en zien ⟦De Nachtwacht⟧ van ⟦Rembrandt van Rijn⟧.',
        'Deze week lees ik ⟦De avonden⟧ van ⟦Gerard Reve⟧ en luister ik naar ⟦Herman van Veen⟧.',
      ],
      sv: [
        'Vi läser ⟦Pippi Långstrump⟧ av ⟦Astrid Lindgren⟧ och tittar på tavlor av ⟦Carl Larsson⟧.',
        'I helgen läser jag ⟦Utvandrarna⟧ av ⟦Vilhelm Moberg⟧ och lyssnar på ⟦Cornelis Vreeswijk⟧ och ⟦Monica Zetterlund⟧.',
      ],
      da: [
        'Vi læser ⟦Den grimme ælling⟧ af ⟦H.C. Andersen⟧ og ser malerier af ⟦Vilhelm Hammershøi⟧.',
        'I weekenden læser jeg ⟦Lykke-Per⟧ af ⟦Henrik Pontoppidan⟧ og lytter til ⟦Kim Larsen⟧.',
      ],
      nb: [
        'Vi leser ⟦Et dukkehjem⟧ av ⟦Henrik Ibsen⟧ og ser ⟦Skrik⟧ av ⟦Edvard Munch⟧.',
        'I helgen leser jeg ⟦Markens grøde⟧ av ⟦Knut Hamsun⟧ og hører på ⟦Alf Prøysen⟧ og ⟦Sissel Kyrkjebø⟧.',
      ],
      pl: [
        'Czytamy ⟦Pana Tadeusza⟧ ⟦Adama Mickiewicza⟧ i wiersze ⟦Wisławy Szymborskiej⟧.',
        'W weekend czytam ⟦Chłopów⟧ ⟦Władysława Reymonta⟧ i słucham ⟦Czesława Niemena⟧.',
      ],
    },
    signature: {
      en: [
        'Thanks for the quick reply.\n\nKind regards,\n{NAME}\n⟦Senior Project Manager⟧',
        'See you then.\n\nBest,\n{NAME}\n⟦Head of Customer Success⟧',
      ],
      de: [
        'Danke für die schnelle Antwort.\n\nViele Grüße\n{NAME}\n⟦Leiterin Einkauf⟧',
        'Bis bald.\n\nBeste Grüße\n{NAME}\n⟦Teamleiterin Personalentwicklung⟧',
      ],
      fr: [
        'Merci pour la réponse rapide.\n\nCordialement,\n{NAME}\n⟦Chef de projet⟧',
        'À bientôt.\n\nBien à vous,\n{NAME}\n⟦Responsable des ressources humaines⟧',
      ],
      it: [
        'Grazie per la risposta.\n\nCordiali saluti,\n{NAME}\n⟦Responsabile acquisti⟧',
        'A presto.\n\nUn saluto,\n{NAME}\n⟦Direttrice commerciale⟧',
      ],
      es: [
        'Gracias por la respuesta.\n\nUn saludo,\n{NAME}\n⟦Jefa de proyecto⟧',
        'Hasta pronto.\n\nSaludos,\n{NAME}\n⟦Técnica de Recursos Humanos⟧',
      ],
      pt: [
        'Obrigado pela resposta.\n\nCumprimentos,\n{NAME}\n⟦Gestor de projeto⟧',
        'Até breve.\n\nCom os melhores cumprimentos,\n{NAME}\n⟦Diretor de Marketing⟧',
      ],
      nl: [
        'Bedankt voor het snelle antwoord.\n\nMet vriendelijke groet,\n{NAME}\n⟦Projectleider⟧',
        'Tot snel.\n\nGroet,\n{NAME}\n⟦Hoofd Inkoop⟧',
      ],
      sv: [
        'Tack för snabbt svar.\n\nMed vänliga hälsningar\n{NAME}\n⟦Projektledare⟧',
        'Hörs snart.\n\nHälsningar\n{NAME}\n⟦Ekonomichef⟧',
      ],
      da: [
        'Tak for det hurtige svar.\n\nVenlig hilsen\n{NAME}\n⟦Projektleder⟧',
        'Vi ses.\n\nMed venlig hilsen\n{NAME}\n⟦Afdelingsleder⟧',
      ],
      nb: [
        'Takk for raskt svar.\n\nVennlig hilsen\n{NAME}\n⟦Prosjektleder⟧',
        'Snakkes.\n\nMed vennlig hilsen\n{NAME}\n⟦Seniorrådgiver⟧',
      ],
      pl: [
        'Dziękuję za szybką odpowiedź.\n\nZ poważaniem\n{NAME}\n⟦Kierownik projektu⟧',
        'Do usłyszenia.\n\nPozdrawiam\n{NAME}\n⟦Specjalista ds. kadr⟧',
      ],
    },
  },
  'held-out': {
    list: {
      en: [
        'Participants — {NAME}, {NAME2} and {NAME3}\n\n{GIVEN} will draft the ⟦proposal⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNotes from the ⟦workshop⟧ below.',
      ],
      de: [
        'Teilnehmende — {NAME}, {NAME2} und {NAME3}\n\n{GIVEN} entwirft das ⟦Angebot⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNotizen zum ⟦Workshop⟧ unten.',
      ],
      fr: [
        'Étaient présents : {NAME}, {NAME2} et {NAME3}\n\n{GIVEN} rédige la ⟦proposition⟧.',
        'CC :\n{NAME}\n{NAME2}\n\nNotes de l’⟦atelier⟧ ci-dessous.',
      ],
      it: [
        'Erano presenti: {NAME}, {NAME2} e {NAME3}\n\n{GIVEN} prepara la ⟦proposta⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nAppunti del ⟦seminario⟧ qui sotto.',
      ],
      es: [
        'Participantes: {NAME}, {NAME2} y {NAME3}\n\n{GIVEN} redacta la ⟦propuesta⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNotas del ⟦taller⟧ abajo.',
      ],
      pt: [
        'Estiveram presentes: {NAME}, {NAME2} e {NAME3}\n\n{GIVEN} redige a ⟦proposta⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNotas do ⟦workshop⟧ em baixo.',
      ],
      nl: [
        'Aanwezigen: {NAME}, {NAME2} en {NAME3}\n\n{GIVEN} schrijft het ⟦voorstel⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nAantekeningen van de ⟦workshop⟧ hieronder.',
      ],
      sv: [
        'Deltagare: {NAME}, {NAME2} och {NAME3}\n\n{GIVEN} skriver ⟦förslaget⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nAnteckningar från ⟦workshopen⟧ nedan.',
      ],
      da: [
        'Deltagere: {NAME}, {NAME2} og {NAME3}\n\n{GIVEN} skriver ⟦forslaget⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNoter fra ⟦workshoppen⟧ nedenfor.',
      ],
      nb: [
        'Deltakere: {NAME}, {NAME2} og {NAME3}\n\n{GIVEN} skriver ⟦forslaget⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNotater fra ⟦workshopen⟧ nedenfor.',
      ],
      pl: [
        'Uczestnicy: {NAME}, {NAME2} i {NAME3}\n\n{GIVEN} przygotuje ⟦ofertę⟧.',
        'CC:\n{NAME}\n{NAME2}\n\nNotatki z ⟦warsztatów⟧ poniżej.',
      ],
    },
    surnameFirst: {
      en: ['Present:\n{SG}\n{SG2}\n\nThe ⟦minutes⟧ follow.'],
      de: ['Anwesend:\n{SG}\n{SG2}\n\nDas ⟦Protokoll⟧ folgt.'],
      fr: ['Présents :\n{SG}\n{SG2}\n\nLe ⟦compte rendu⟧ suit.'],
      it: ['Presenti:\n{SG}\n{SG2}\n\nSegue il ⟦verbale⟧.'],
      es: ['Presentes:\n{SG}\n{SG2}\n\nSigue el ⟦acta⟧.'],
      pt: ['Presentes:\n{SG}\n{SG2}\n\nSegue a ⟦ata⟧.'],
      nl: ['Aanwezig:\n{SG}\n{SG2}\n\nDe ⟦notulen⟧ volgen.'],
      sv: ['Närvarande:\n{SG}\n{SG2}\n\n⟦Protokollet⟧ följer.'],
      da: ['Til stede:\n{SG}\n{SG2}\n\n⟦Referatet⟧ følger.'],
      nb: ['Til stede:\n{SG}\n{SG2}\n\n⟦Referatet⟧ følger.'],
      pl: ['Obecni:\n{SG}\n{SG2}\n\n⟦Protokół⟧ poniżej.'],
    },
    title: {
      en: ['Yesterday {T} {SURNAME} phoned about the ⟦test⟧.'],
      de: ['Gestern hat {T} {SURNAME} wegen des ⟦Befunds⟧ angerufen.'],
      fr: ['Hier, {T} {SURNAME} a appelé pour le ⟦dossier⟧.'],
      it: ['Ieri {T} {SURNAME} ha telefonato per la ⟦pratica⟧.'],
      es: ['Ayer {T} {SURNAME} llamó por el ⟦expediente⟧.'],
      pt: ['Ontem {T} {SURNAME} ligou por causa do ⟦processo⟧.'],
      nl: ['Gisteren belde {T} {SURNAME} over het ⟦dossier⟧.'],
      sv: ['Igår ringde {T} {SURNAME} om ⟦ärendet⟧.'],
      da: ['I går ringede {T} {SURNAME} om ⟦sagen⟧.'],
      nb: ['I går ringte {T} {SURNAME} om ⟦saken⟧.'],
      pl: ['Wczoraj dzwonił {T} {SURNAME} w sprawie ⟦wyników⟧.'],
    },
    familyFirst: {
      en: ['The ⟦visa⟧ letter for {FAM} came today.'],
      de: ['Der ⟦Visumsbrief⟧ für {FAM} kam heute.'],
      fr: ['La lettre de ⟦visa⟧ pour {FAM} est arrivée.'],
      it: ['La lettera per il ⟦visto⟧ di {FAM} è arrivata.'],
      es: ['La carta del ⟦visado⟧ para {FAM} llegó hoy.'],
      pt: ['A carta do ⟦visto⟧ para {FAM} chegou hoje.'],
      nl: ['De ⟦visumbrief⟧ voor {FAM} kwam vandaag.'],
      sv: ['⟦Visumbrevet⟧ för {FAM} kom idag.'],
      da: ['⟦Visumbrevet⟧ til {FAM} kom i dag.'],
      nb: ['⟦Visumbrevet⟧ til {FAM} kom i dag.'],
      pl: ['List w sprawie ⟦wizy⟧ dla {FAM} przyszedł dziś.'],
    },
    particle: {
      en: ['Full name: {PART}\nRole: ⟦tenant⟧', 'The keys are with {PART} until ⟦June⟧.'],
      de: ['Vollständiger Name: {PART}\nRolle: ⟦Mieter⟧', 'Die Schlüssel hat {PART} bis ⟦Juni⟧.'],
      fr: ['Nom complet : {PART}\nRôle : ⟦locataire⟧', 'Les clés sont chez {PART} jusqu’en ⟦juin⟧.'],
      it: ['Nome completo: {PART}\nRuolo: ⟦inquilino⟧', 'Le chiavi le ha {PART} fino a ⟦giugno⟧.'],
      es: ['Nombre completo: {PART}\nPapel: ⟦inquilino⟧', 'Las llaves las tiene {PART} hasta ⟦junio⟧.'],
      pt: ['Nome completo: {PART}\nPapel: ⟦inquilino⟧', 'As chaves estão com {PART} até ⟦junho⟧.'],
      nl: ['Volledige naam: {PART}\nRol: ⟦huurder⟧', 'De sleutels liggen bij {PART} tot ⟦juni⟧.'],
      sv: ['Fullständigt namn: {PART}\nRoll: ⟦hyresgäst⟧', 'Nycklarna har {PART} till ⟦juni⟧.'],
      da: ['Fulde navn: {PART}\nRolle: ⟦lejer⟧', 'Nøglerne har {PART} til ⟦juni⟧.'],
      nb: ['Fullt navn: {PART}\nRolle: ⟦leietaker⟧', 'Nøklene har {PART} til ⟦juni⟧.'],
      pl: ['Pełne imię i nazwisko: {PART}\nRola: ⟦najemca⟧', 'Klucze ma {PART} do ⟦czerwca⟧.'],
    },
    lowerChat: {
      en: ['{lg} and {lg2} are coming over later'],
      de: ['{lg} und {lg2} kommen später vorbei'],
      fr: ['{lg} et {lg2} passent plus tard'],
      it: ['{lg} e {lg2} passano più tardi'],
      es: ['{lg} y {lg2} vienen luego'],
      pt: ['{lg} e {lg2} vêm cá mais logo'],
      nl: ['{lg} en {lg2} komen straks langs'],
      sv: ['{lg} och {lg2} kommer förbi senare'],
      da: ['{lg} og {lg2} kommer forbi senere'],
      nb: ['{lg} og {lg2} kommer innom senere'],
      pl: ['{lg} i {lg2} wpadną później'],
    },
    noCue: {
      sv: ['Vi träffade {NAME} på tåget till ⟦Göteborg⟧.'],
      da: ['Vi mødte {NAME} i toget til ⟦Aarhus⟧.'],
      nb: ['Vi møtte {NAME} på toget til ⟦Bergen⟧.'],
    },
    listOfThree: {
      en: ['Seats for {GIVEN}, {NAME2}, {GIVEN3}.'],
      de: ['Plätze für {GIVEN}, {NAME2}, {GIVEN3}.'],
      fr: ['Places pour {GIVEN}, {NAME2}, {GIVEN3}.'],
      it: ['Posti per {GIVEN}, {NAME2}, {GIVEN3}.'],
      es: ['Sitios para {GIVEN}, {NAME2}, {GIVEN3}.'],
      pt: ['Lugares para {GIVEN}, {NAME2}, {GIVEN3}.'],
      nl: ['Plaatsen voor {GIVEN}, {NAME2}, {GIVEN3}.'],
      sv: ['Platser för {GIVEN}, {NAME2}, {GIVEN3}.'],
      da: ['Pladser til {GIVEN}, {NAME2}, {GIVEN3}.'],
      nb: ['Plasser til {GIVEN}, {NAME2}, {GIVEN3}.'],
      pl: ['Miejsca dla {GIVEN}, {NAME2}, {GIVEN3}.'],
    },
    phone: {
      en: ['You can reach me on {PHONE_SLASH} or {PHONE_NAT}.'],
      de: ['Du erreichst mich unter {PHONE_SLASH} oder {PHONE_NAT}.'],
      fr: ['Tu peux me joindre au {PHONE_SLASH} ou au {PHONE_NAT}.'],
      it: ['Mi trovi al {PHONE_SLASH} o al {PHONE_NAT}.'],
      es: ['Me encuentras en el {PHONE_SLASH} o el {PHONE_NAT}.'],
      pt: ['Podes ligar-me para o {PHONE_SLASH} ou {PHONE_NAT}.'],
      nl: ['Je kunt me bereiken op {PHONE_SLASH} of {PHONE_NAT}.'],
      sv: ['Du når mig på {PHONE_SLASH} eller {PHONE_NAT}.'],
      da: ['Du kan fange mig på {PHONE_SLASH} eller {PHONE_NAT}.'],
      nb: ['Du når meg på {PHONE_SLASH} eller {PHONE_NAT}.'],
      pl: ['Złapiesz mnie pod {PHONE_SLASH} albo {PHONE_NAT}.'],
    },
    birthDate: {
      en: ['Date of birth in the letter: {DOB}.'],
      de: ['Geburtsdatum laut Brief: {DOB}.'],
      fr: ['Date de naissance dans la lettre : {DOB}.'],
      it: ['Data di nascita nella lettera: {DOB}.'],
      es: ['Fecha de nacimiento en la carta: {DOB}.'],
      pt: ['Data de nascimento na carta: {DOB}.'],
      nl: ['Geboortedatum in de brief: {DOB}.'],
      sv: ['Födelsedatum i brevet: {DOB}.'],
      da: ['Fødselsdato i brevet: {DOB}.'],
      nb: ['Fødselsdato i brevet: {DOB}.'],
      pl: ['Data urodzenia w liście: {DOB}.'],
    },
    address: {
      de: ['Wir wohnen jetzt in {ADDR}.'],
      es: ['Ahora vivimos en {ADDR}.'],
      nl: ['We wonen nu op {ADDR}.'],
      sv: ['Vi bor nu på {ADDR}.'],
      da: ['Vi bor nu på {ADDR}.'],
      nb: ['Vi bor nå i {ADDR}.'],
    },
    floor: {
      en: ['Refund to {IBAN} please, not to the card ending {CARD}.'],
      de: ['Bitte auf {IBAN} erstatten, nicht auf die Karte {CARD}.'],
      fr: ['Remboursez sur {IBAN}, pas sur la carte {CARD}.'],
      it: ['Rimborsate su {IBAN}, non sulla carta {CARD}.'],
      es: ['Devolved a {IBAN}, no a la tarjeta {CARD}.'],
      pt: ['Reembolsem para {IBAN}, não para o cartão {CARD}.'],
      nl: ['Terugbetalen op {IBAN}, niet op kaart {CARD}.'],
      sv: ['Återbetala till {IBAN}, inte till kortet {CARD}.'],
      da: ['Tilbagebetal til {IBAN}, ikke til kortet {CARD}.'],
      nb: ['Tilbakebetal til {IBAN}, ikke til kortet {CARD}.'],
      pl: ['Zwrot na {IBAN}, nie na kartę {CARD}.'],
    },
    ordinaryWords: {
      en: ['⟦Grace⟧ period ends in May; there is ⟦hope⟧ the ⟦Faith⟧ Street bakery reopens after ⟦Good Friday⟧.'],
      de: ['⟦Rückfragen⟧ bitte bis ⟦Pfingstmontag⟧. ⟦Kosten⟧ übernimmt die Firma, ⟦Belege⟧ bitte aufheben.'],
      fr: ['La ⟦Toussaint⟧ tombe un vendredi, et ma ⟦Clio⟧ est chez le garagiste.'],
      it: ['A ⟦Ferragosto⟧ chiudiamo; la ⟦Fiat⟧ di mio padre è dal meccanico a ⟦Castel del Monte⟧.'],
      es: ['El ⟦Jueves Santo⟧ cerramos; mi ⟦Seat⟧ está en ⟦Villanueva del Pardillo⟧.'],
      pt: ['No ⟦Dia de Portugal⟧ fechamos; a ⟦Esperança⟧ de vida subiu, diz o jornal.'],
      nl: ['Op ⟦Hemelvaartsdag⟧ zijn we dicht; ⟦Hoop⟧ doet leven, zegt men.'],
      sv: ['På ⟦midsommarafton⟧ har vi stängt och ⟦Hopp⟧ är det sista som lämnar oss.'],
      da: ['⟦Store Bededag⟧ har vi lukket, og ⟦Håb⟧ er det sidste, der forsvinder.'],
      nb: ['⟦Kristi himmelfartsdag⟧ er det stengt, og ⟦Håp⟧ er det siste som forsvinner.'],
      pl: ['⟦Zielone Świątki⟧ mamy wolne. ⟦Duży⟧ pokój jest zajęty, ⟦Mały⟧ wolny.'],
    },
    publicWorks: {
      en: ['My favourite book is ⟦Mrs Dalloway⟧ by ⟦Virginia Woolf⟧.'],
      de: ['Im Kunstmuseum hängt ⟦Der Wanderer über dem Nebelmeer⟧, daneben liegt ⟦Buddenbrooks⟧.'],
      fr: ['Mon livre préféré est ⟦Madame Bovary⟧ de ⟦Gustave Flaubert⟧.'],
      it: ['Il mio libro preferito è ⟦I promessi sposi⟧ di ⟦Alessandro Manzoni⟧.'],
      es: ['Mi libro favorito es ⟦Cien años de soledad⟧ de ⟦Gabriel García Márquez⟧.'],
      pt: ['O meu livro preferido é ⟦Ensaio sobre a Cegueira⟧ de ⟦José Saramago⟧.'],
      nl: ['Mijn lievelingsschilderij is ⟦Meisje met de parel⟧ van ⟦Johannes Vermeer⟧.'],
      sv: ['Min favoritbok är ⟦Nils Holgerssons underbara resa⟧ av ⟦Selma Lagerlöf⟧.'],
      da: ['Min yndlingsbog er ⟦Den afrikanske farm⟧ af ⟦Karen Blixen⟧.'],
      nb: ['Min yndlingsbok er ⟦Kristin Lavransdatter⟧ av ⟦Sigrid Undset⟧.'],
      pl: ['Moja ulubiona książka to ⟦Lalka⟧ ⟦Bolesława Prusa⟧.'],
    },
    signature: {
      en: ['See you then.\n\nBest,\n{NAME}\n⟦Head of Finance⟧'],
      de: ['Bis dann.\n\nBeste Grüße\n{NAME}\n⟦Teamleiter Vertrieb⟧'],
      fr: ['À bientôt.\n\nBien à vous,\n{NAME}\n⟦Directrice financière⟧'],
      it: ['A presto.\n\nUn saluto,\n{NAME}\n⟦Direttore commerciale⟧'],
      es: ['Hasta pronto.\n\nSaludos,\n{NAME}\n⟦Director financiero⟧'],
      pt: ['Até breve.\n\nAtenciosamente,\n{NAME}\n⟦Diretora financeira⟧'],
      nl: ['Tot dan.\n\nGroet,\n{NAME}\n⟦Hoofd financiën⟧'],
      sv: ['Vi ses.\n\nHälsningar\n{NAME}\n⟦Ekonomichef⟧'],
      da: ['Vi ses.\n\nMed venlig hilsen\n{NAME}\n⟦Økonomichef⟧'],
      nb: ['Vi ses.\n\nHilsen\n{NAME}\n⟦Økonomisjef⟧'],
      pl: ['Do zobaczenia.\n\nPozdrawiam\n{NAME}\n⟦Dyrektor finansowy⟧'],
    },
  },
};

export const CLASSES = [...Object.keys(T.tuning), 'longText'];

// Phones, dates of birth and addresses per language, in the shapes the class asks for.
const PHONES = {
  en: {
    nat: (r) => `07700 ${digits(r, 6)}`,
    trunk: (r) => `(0)20 7946 ${digits(r, 4)}`,
    slash: (r) => `(020) 7946 ${digits(r, 4)}`,
  },
  de: {
    nat: (r) => `0151 ${digits(r, 8)}`,
    trunk: (r) => `(0)30 ${digits(r, 4)} ${digits(r, 4)}`,
    slash: (r) => `030/${digits(r, 7)}`,
  },
  fr: {
    nat: (r) => `06 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    trunk: (r) => `(0)1 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    slash: (r) => `01/${digits(r, 2)}/${digits(r, 2)}/${digits(r, 2)}/${digits(r, 2)}`,
  },
  it: {
    nat: (r) => `347 ${digits(r, 3)} ${digits(r, 4)}`,
    trunk: (r) => `02 ${digits(r, 4)} ${digits(r, 4)}`,
    slash: (r) => `(02) ${digits(r, 4)} ${digits(r, 4)}`,
  },
  es: {
    nat: (r) => `612 ${digits(r, 3)} ${digits(r, 3)}`,
    trunk: (r) => `91 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    slash: (r) => `(91) ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
  },
  pt: {
    nat: (r) => `912 ${digits(r, 3)} ${digits(r, 3)}`,
    trunk: (r) => `21 ${digits(r, 3)} ${digits(r, 4)}`,
    slash: (r) => `(21) ${digits(r, 3)} ${digits(r, 4)}`,
  },
  nl: {
    nat: (r) => `06-${digits(r, 8)}`,
    trunk: (r) => `(0)20 ${digits(r, 3)} ${digits(r, 4)}`,
    slash: (r) => `(020) ${digits(r, 3)} ${digits(r, 4)}`,
  },
  sv: {
    nat: (r) => `070-${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    trunk: (r) => `(0)8 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    slash: (r) => `08/${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
  },
  da: {
    nat: (r) => `${digits(r, 2).replace(/^./, '2')} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    trunk: (r) => `33 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    slash: (r) => `(33) ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
  },
  nb: {
    nat: (r) => `9${digits(r, 2)} ${digits(r, 2)} ${digits(r, 3)}`,
    trunk: (r) => `22 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    slash: (r) => `(22) ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
  },
  pl: {
    nat: (r) => `601 ${digits(r, 3)} ${digits(r, 3)}`,
    trunk: (r) => `(0)22 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    slash: (r) => `(22) ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
  },
};

const MONTHS = {
  en: [
    'January',
    'February',
    'March',
    'April',
    'May',
    'June',
    'July',
    'August',
    'September',
    'October',
    'November',
    'December',
  ],
  de: [
    'Januar',
    'Februar',
    'März',
    'April',
    'Mai',
    'Juni',
    'Juli',
    'August',
    'September',
    'Oktober',
    'November',
    'Dezember',
  ],
  fr: [
    'janvier',
    'février',
    'mars',
    'avril',
    'mai',
    'juin',
    'juillet',
    'août',
    'septembre',
    'octobre',
    'novembre',
    'décembre',
  ],
  it: [
    'gennaio',
    'febbraio',
    'marzo',
    'aprile',
    'maggio',
    'giugno',
    'luglio',
    'agosto',
    'settembre',
    'ottobre',
    'novembre',
    'dicembre',
  ],
  es: [
    'enero',
    'febrero',
    'marzo',
    'abril',
    'mayo',
    'junio',
    'julio',
    'agosto',
    'septiembre',
    'octubre',
    'noviembre',
    'diciembre',
  ],
  pt: [
    'janeiro',
    'fevereiro',
    'março',
    'abril',
    'maio',
    'junho',
    'julho',
    'agosto',
    'setembro',
    'outubro',
    'novembro',
    'dezembro',
  ],
  nl: [
    'januari',
    'februari',
    'maart',
    'april',
    'mei',
    'juni',
    'juli',
    'augustus',
    'september',
    'oktober',
    'november',
    'december',
  ],
  sv: [
    'januari',
    'februari',
    'mars',
    'april',
    'maj',
    'juni',
    'juli',
    'augusti',
    'september',
    'oktober',
    'november',
    'december',
  ],
  da: [
    'januar',
    'februar',
    'marts',
    'april',
    'maj',
    'juni',
    'juli',
    'august',
    'september',
    'oktober',
    'november',
    'december',
  ],
  nb: [
    'januar',
    'februar',
    'mars',
    'april',
    'mai',
    'juni',
    'juli',
    'august',
    'september',
    'oktober',
    'november',
    'desember',
  ],
  pl: [
    'stycznia',
    'lutego',
    'marca',
    'kwietnia',
    'maja',
    'czerwca',
    'lipca',
    'sierpnia',
    'września',
    'października',
    'listopada',
    'grudnia',
  ],
};
const ORDINALS = {
  en: ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth', 'tenth'],
  de: ['ersten', 'zweiten', 'dritten', 'vierten', 'fünften', 'sechsten', 'siebten', 'achten', 'neunten', 'zehnten'],
  fr: ['premier', 'deux', 'trois', 'quatre', 'cinq', 'six', 'sept', 'huit', 'neuf', 'dix'],
  it: ['primo', 'due', 'tre', 'quattro', 'cinque', 'sei', 'sette', 'otto', 'nove', 'dieci'],
  es: ['uno', 'dos', 'tres', 'cuatro', 'cinco', 'seis', 'siete', 'ocho', 'nueve', 'diez'],
  pt: ['um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove', 'dez'],
  nl: ['eerste', 'tweede', 'derde', 'vierde', 'vijfde', 'zesde', 'zevende', 'achtste', 'negende', 'tiende'],
  sv: ['första', 'andra', 'tredje', 'fjärde', 'femte', 'sjätte', 'sjunde', 'åttonde', 'nionde', 'tionde'],
  da: ['første', 'anden', 'tredje', 'fjerde', 'femte', 'sjette', 'syvende', 'ottende', 'niende', 'tiende'],
  nb: ['første', 'andre', 'tredje', 'fjerde', 'femte', 'sjette', 'sjuende', 'åttende', 'niende', 'tiende'],
  pl: [
    'pierwszego',
    'drugiego',
    'trzeciego',
    'czwartego',
    'piątego',
    'szóstego',
    'siódmego',
    'ósmego',
    'dziewiątego',
    'dziesiątego',
  ],
};
function dateOfBirth(rand, lang) {
  const day = Math.floor(rand() * 10);
  const month = MONTHS[lang][Math.floor(rand() * 12)];
  const year = 1950 + Math.floor(rand() * 55);
  const words = rand() < 0.5;
  const d = words ? ORDINALS[lang][day] : String(day + 1);
  switch (lang) {
    case 'en':
      return words ? `the ${d} of ${month} ${year}` : `${month} ${d}, ${year}`;
    case 'de':
    case 'da':
    case 'nb':
      return words ? `${d} ${month} ${year}` : `${d}. ${month} ${year}`;
    case 'es':
    case 'pt':
      return `${d} de ${month} de ${year}`;
    case 'sv':
    case 'nl':
      return `${d} ${month} ${year}`;
    default:
      return `${d} ${month} ${year}`;
  }
}

const ADDRESSES = {
  de: [
    (r) => `Unter den Linden ${1 + Math.floor(r() * 80)}, 10117 Berlin`,
    (r) => `Am Kupfergraben ${1 + Math.floor(r() * 9)}, 10117 Berlin`,
    (r) => `Kurfürstendamm ${10 + Math.floor(r() * 200)}, 10719 Berlin`,
  ],
  es: [
    (r) => `Rambla de Catalunya ${1 + Math.floor(r() * 120)}, 08008 Barcelona`,
    (r) => `Portal de l'Àngel ${1 + Math.floor(r() * 40)}, 08002 Barcelona`,
    (r) => `Via Augusta ${1 + Math.floor(r() * 300)}, 08006 Barcelona`,
  ],
  nl: [
    (r) => `Spui ${1 + Math.floor(r() * 30)}, 1012 WX Amsterdam`,
    (r) => `Rokin ${1 + Math.floor(r() * 150)}, 1012 KK Amsterdam`,
    (r) => `Oudegracht ${1 + Math.floor(r() * 300)}, 3511 AR Utrecht`,
  ],
  sv: [
    (r) => `Stortorget ${1 + Math.floor(r() * 20)}, 111 29 Stockholm`,
    (r) => `Ågatan ${1 + Math.floor(r() * 60)}, 582 22 Linköping`,
    (r) => `Östra Hamnen ${1 + Math.floor(r() * 20)}, 411 04 Göteborg`,
  ],
  da: [
    (r) => `Nyhavn ${1 + Math.floor(r() * 70)}, 1051 København K`,
    (r) => `Æbeløgade ${1 + Math.floor(r() * 40)}, 2100 København Ø`,
    (r) => `Ågade ${1 + Math.floor(r() * 130)}, 2200 København N`,
  ],
  nb: [
    (r) => `Youngstorget ${1 + Math.floor(r() * 10)}, 0181 Oslo`,
    (r) => `Øvre Slottsgate ${1 + Math.floor(r() * 30)}, 0157 Oslo`,
    (r) => `Åsenhagen ${1 + Math.floor(r() * 40)}, 0588 Oslo`,
  ],
};

const NAME_SLOTS = new Set([
  'NAME',
  'NAME2',
  'NAME3',
  'GIVEN',
  'GIVEN3',
  'SG',
  'SG2',
  'SG3',
  'SURNAME',
  'FAM',
  'PART',
  'lg',
  'lg2',
  'lname',
  'WHO',
]);
const TYPE_OF = {
  IBAN: 'IBAN',
  CARD: 'CARD_NUMBER',
  PHONE_NAT: 'PHONE',
  PHONE_TRUNK: 'PHONE',
  PHONE_SLASH: 'PHONE',
  DOB: 'DATE_OF_BIRTH',
  DOBW: 'DATE_OF_BIRTH',
  PHONE_MORE: 'PHONE',
  ADDR2: 'ADDRESS',
  ADDR: 'ADDRESS',
};

function person(rand, lex) {
  const fresh = rand() < 0.3;
  const given = fresh ? pick(rand, unseen.given) : pick(rand, lex.given);
  const surname = fresh ? pick(rand, unseen.surnames) : pick(rand, lex.surnames);
  return {
    given: titleWords(given),
    surname: titleWords(surname).replace(/^(De|Van) /, (m) => m.toLowerCase()),
    unseen: fresh,
  };
}

function valuesFor(rand, lang) {
  const lex = LEX[lang];
  const people = [person(rand, lex), person(rand, lex), person(rand, lex)];
  // Three different people: a list that names one given name twice would score one of them twice.
  for (let i = 1; i < 3; i++)
    while (people.slice(0, i).some((p) => p.given === people[i].given)) people[i] = person(rand, lex);
  const full = (p) => `${p.given} ${p.surname}`;
  const sg = (p) => `${p.surname.charAt(0).toUpperCase()}${p.surname.slice(1)}, ${p.given}`;
  const fam = () => {
    const set = pick(rand, FAMILY_FIRST);
    return `${pick(rand, set.family)} ${pick(rand, set.given)}`;
  };
  const particle = () => {
    const p = pick(rand, lex.particles);
    // d' stands before a vowel only.
    const base = p.endsWith("'")
      ? pick(rand, ['Arvieu', 'Estienne', 'Orsay', 'Aubrac', 'Ambrun', 'Ussel'])
      : titleWords(pick(rand, LEX[lang].surnames).replace(/^(de|van) /, ''));
    return p.endsWith("'") && !p.includes(' ') ? `${people[0].given} ${p}${base}` : `${people[0].given} ${p} ${base}`;
  };
  const t = pick(rand, lex.titles);
  const phones = PHONES[lang];
  return {
    NAME: () => full(people[0]),
    NAME2: () => full(people[1]),
    NAME3: () => full(people[2]),
    GIVEN: () => people[0].given,
    GIVEN3: () => people[2].given,
    SG: () => sg(people[0]),
    SG2: () => sg(people[1]),
    SG3: () => sg(people[2]),
    SURNAME: () => (rand() < 0.7 ? people[0].surname.replace(/^./, (c) => c.toUpperCase()) : full(people[0])),
    T: () => t,
    FAM: fam,
    PART: particle,
    lg: () => people[0].given.toLowerCase(),
    lg2: () => people[1].given.toLowerCase(),
    lname: () => full(people[0]).toLowerCase(),
    IBAN: () => iban(rand, lang),
    CARD: () => luhnCard(rand),
    PHONE_NAT: () => phones.nat(rand),
    PHONE_TRUNK: () => phones.trunk(rand),
    PHONE_SLASH: () => phones.slash(rand),
    DOB: () => dateOfBirth(rand, lang),
    DOBW: () => dateOfBirthInWords(rand, lang, MONTHS),
    PHONE_MORE: () => pick(rand, MORE_PHONES[lang])(rand),
    ADDR2: () => pick(rand, MORE_ADDRESSES[lang])(rand),
    ADDR: () => pick(rand, ADDRESSES[lang])(rand),
    unseen: people[0].unseen,
  };
}

function fill(rand, lang, template) {
  const values = valuesFor(rand, lang);
  let text = '';
  const gold = [];
  const keep = [];
  let last = 0;
  for (const match of template.matchAll(/\{([A-Za-z_0-9]+)(?:=([^}]+))?\}|⟦([^⟧]*)⟧/g)) {
    text += template.slice(last, match.index);
    last = match.index + match[0].length;
    if (match[3] !== undefined) {
      keep.push({ start: text.length, end: text.length + match[3].length, text: match[3] });
      text += match[3];
      continue;
    }
    const slot = match[1];
    // {WHO=Sol Berg}: a person the template names itself, so a name that is also a word stands as one.
    let value = match[2] ?? values[slot]();
    // A title at the start of the text or of a sentence is written with a capital.
    if (slot === 'T' && (text === '' || /[.!?]\s*$/.test(text))) value = title(value);
    if (slot !== 'T') {
      const type = NAME_SLOTS.has(slot) ? 'PERSON_NAME' : TYPE_OF[slot];
      gold.push({
        start: text.length,
        end: text.length + value.length,
        type,
        slot,
        unseen: values.unseen,
        text: value,
      });
    }
    text += value;
  }
  text += template.slice(last);
  return { text, gold, keep };
}

/** Per part (`tuning` or `held-out`), `perTemplate` messages of every template of every class
 * and language, and per language one long text of the part's name classes; the same every run. */
/** The classes every part's core long text takes one message of in turn. */
export const CORE_LONG_CLASSES = [
  'list',
  'title',
  'familyFirst',
  'particle',
  'listOfThree',
  'signature',
  'ordinaryWords',
  'publicWorks',
  'floor',
];

export function buildClassCorpus(part, perTemplate = 6, longLength = 24_000) {
  const templates = T[part];
  if (!templates) throw new Error(`no corpus part ${part}`);
  const rand = mulberry32(PARTS[part]);
  const messages = [];
  for (const [cls, byLang] of Object.entries(templates)) {
    for (const lang of CLASS_LANGUAGES) {
      for (const template of byLang[lang] ?? []) {
        for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(rand, lang, template) });
      }
    }
  }
  // One message more at the end of a long text, its values moved to where it stands.
  const append = (long, message) => {
    const at = long.text.length;
    long.gold.push(...message.gold.map((g) => ({ ...g, start: g.start + at, end: g.end + at })));
    long.keep.push(...message.keep.map((k) => ({ ...k, start: k.start + at, end: k.end + at })));
    long.text += `${message.text}\n\n`;
    // Where each appended message stands, to scrub it alone beside the whole.
    long.parts = [...(long.parts ?? []), { start: at, end: at + message.text.length }];
  };
  const longText = (stream, byClass, classes, languages) => {
    for (const lang of languages) {
      const long = { cls: 'longText', lang, text: '', gold: [], keep: [] };
      const lists = classes.map((cls) => byClass[cls]?.[lang]).filter(Boolean);
      for (let i = 0; lists.length > 0 && long.text.length < longLength; i++) {
        const list = lists[i % lists.length];
        append(long, fill(stream, lang, list[Math.floor(i / lists.length) % list.length]));
      }
      if (lists.length > 0) messages.push(long);
    }
  };
  const longClasses = CORE_LONG_CLASSES;
  for (const lang of CLASS_LANGUAGES) {
    const long = { cls: 'longText', lang, text: '', gold: [], keep: [] };
    for (let i = 0; long.text.length < longLength; i++) {
      const list = templates[longClasses[i % longClasses.length]][lang];
      if (list) append(long, fill(rand, lang, list[Math.floor(i / longClasses.length) % list.length]));
    }
    messages.push(long);
  }
  // The tuning part's further shapes draw from a stream of their own, so the messages above stay
  // what they were before these were written.
  if (part === 'tuning') {
    const more = mulberry32(PARTS[part] + 1);
    for (const [cls, byLang] of Object.entries(MORE_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(more, lang, template) });
    const frenchNordic = mulberry32(PARTS[part] + 2);
    for (const [cls, byLang] of Object.entries(FRENCH_NORDIC_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(frenchNordic, lang, template) });
    // One long text per language of those ordinary words and works, so each shape stands in it many
    // times beside people (a false name found in every copy shows).
    longText(
      mulberry32(PARTS[part] + 3),
      FRENCH_NORDIC_TUNING,
      ['ordinaryWords', 'publicWorks'],
      ['fr', 'sv', 'da', 'nb'],
    );
    // The same for German and Dutch, from the first and the further tuning templates together.
    const firstAndMore = Object.fromEntries(
      ['ordinaryWords', 'publicWorks'].map((cls) => [
        cls,
        Object.fromEntries(
          ['de', 'nl'].map((lang) => [lang, [...(templates[cls][lang] ?? []), ...(MORE_TUNING[cls][lang] ?? [])]]),
        ),
      ]),
    );
    longText(mulberry32(PARTS[part] + 4), firstAndMore, ['ordinaryWords', 'publicWorks'], ['de', 'nl']);
    const germanDutch = mulberry32(PARTS[part] + 5);
    for (const [cls, byLang] of Object.entries(GERMAN_DUTCH_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(germanDutch, lang, template) });
    longText(mulberry32(PARTS[part] + 6), GERMAN_DUTCH_TUNING, ['ordinaryWords', 'publicWorks'], ['de', 'nl']);
    const nordicLong = mulberry32(PARTS[part] + 9);
    for (const [cls, byLang] of Object.entries(NORDIC_LONG_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(nordicLong, lang, template) });
    longText(mulberry32(PARTS[part] + 10), NORDIC_LONG_TUNING, ['ordinaryWords', 'publicWorks'], ['sv', 'da', 'nb']);
    const keptShapes = mulberry32(PARTS[part] + 11);
    for (const [cls, byLang] of Object.entries(KEPT_SHAPES_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(keptShapes, lang, template) });
    longText(
      mulberry32(PARTS[part] + 12),
      KEPT_SHAPES_TUNING,
      ['ordinaryWords', 'publicWorks'],
      ['en', 'de', 'it', 'es', 'pt', 'nl', 'pl'],
    );
    const frenchLong = mulberry32(PARTS[part] + 7);
    for (const [cls, byLang] of Object.entries(FRENCH_LONG_TUNING))
      for (const template of byLang.fr)
        for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang: 'fr', ...fill(frenchLong, 'fr', template) });
    longText(mulberry32(PARTS[part] + 8), FRENCH_LONG_TUNING, ['ordinaryWords', 'publicWorks'], ['fr']);
    // Every class side by side, with people whose names are also words beside the words.
    const nordicLong2 = mulberry32(PARTS[part] + 13);
    for (const [cls, byLang] of Object.entries(NORDIC_LONG2_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(nordicLong2, lang, template) });
    longText(mulberry32(PARTS[part] + 14), NORDIC_LONG2_TUNING, Object.keys(NORDIC_LONG2_TUNING), ['sv', 'da', 'nb']);
    // The same in English, German, Dutch, Polish, Italian, Spanish and Portuguese letters, diaries,
    // minutes, recipes and menus.
    const longMore = mulberry32(PARTS[part] + 17);
    for (const [cls, byLang] of Object.entries(LONG_TEXTS_MORE_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(longMore, lang, template) });
    longText(mulberry32(PARTS[part] + 18), LONG_TEXTS_MORE_TUNING, Object.keys(LONG_TEXTS_MORE_TUNING), [
      'en',
      'de',
      'nl',
      'pl',
      'it',
      'es',
      'pt',
    ]);
    // Letters, diaries, newsletters, menus and journals at home, names that are words beside the words.
    const nordicLong3 = mulberry32(PARTS[part] + 15);
    for (const [cls, byLang] of Object.entries(NORDIC_LONG3_TUNING))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(nordicLong3, lang, template) });
    longText(mulberry32(PARTS[part] + 16), NORDIC_LONG3_TUNING, Object.keys(NORDIC_LONG3_TUNING), ['sv', 'da', 'nb']);
    // Shapes that repeated a false name or left a word-named person, in the other languages.
    const left = mulberry32(PARTS[part] + 19);
    for (const [cls, byLang] of Object.entries(TUNING_LEFT))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(left, lang, template) });
    longText(mulberry32(PARTS[part] + 20), TUNING_LEFT, Object.keys(TUNING_LEFT), ['en', 'de', 'nl', 'it', 'es', 'pt']);
    // The short Scandinavian messages above mixed in random orders into long texts of 24k and 48k.
    messages.push(...scandinavianMixes(messages, PARTS[part] + 21));
    messages.push(...swedishMixes(messages, CORE_LONG_CLASSES, PARTS[part] + 23));
    // Flowers listed, fees, streets, landforms, titles and film nights, beside the Nordic languages
    // (after the mixes, which draw from the messages above).
    const left2 = mulberry32(PARTS[part] + 27);
    for (const [cls, byLang] of Object.entries(TUNING_LEFT2))
      for (const lang of CLASS_LANGUAGES)
        for (const template of byLang[lang] ?? [])
          for (let i = 0; i < perTemplate; i++) messages.push({ cls, lang, ...fill(left2, lang, template) });
    longText(
      mulberry32(PARTS[part] + 28),
      TUNING_LEFT2,
      Object.keys(TUNING_LEFT2),
      CLASS_LANGUAGES.filter((lang) => !['sv', 'da', 'nb'].includes(lang)),
    );
    // Danish and Norwegian mixes in the core long text's turn of classes, and longer ones.
    messages.push(...nordicMixes2(messages, PARTS[part] + 25, CORE_LONG_CLASSES));
  }
  return messages;
}
