// The name model's English training and evaluation texts: sentence templates filled with values
// from the engine's word lists. Templates and names are both split, so the evaluation texts use
// sentences and names the model never saw. Pure: the lists come in as arguments.

import { composedTexts, templatePattern } from './composed.mjs';
import { shapeTemplates, shapeTexts } from './shapes.mjs';

export const labels = [
  'O',
  'B-CARDINAL',
  'B-DATE',
  'I-DATE',
  'B-PERSON',
  'I-PERSON',
  'B-NORP',
  'B-GPE',
  'I-GPE',
  'B-LAW',
  'I-LAW',
  'B-ORG',
  'I-ORG',
  'B-PERCENT',
  'I-PERCENT',
  'B-ORDINAL',
  'B-MONEY',
  'I-MONEY',
  'B-WORK_OF_ART',
  'I-WORK_OF_ART',
  'B-FAC',
  'B-TIME',
  'I-CARDINAL',
  'B-LOC',
  'B-QUANTITY',
  'I-QUANTITY',
  'I-NORP',
  'I-LOC',
  'B-PRODUCT',
  'I-TIME',
  'B-EVENT',
  'I-EVENT',
  'I-FAC',
  'B-LANGUAGE',
  'I-PRODUCT',
  'I-ORDINAL',
  'I-LANGUAGE',
];

// Slots: {P} full name, {G} given name, {S} surname (after a title), {C} city, {O} organisation,
// {D} date, {T} time, {N} number, {M} money. Sentences without slots teach what is not a name.
export const templates = [
  'Can you ask {P} to send me the signed contract by {D}?',
  'I met {P} at the conference in {C} last week.',
  '{P} called this morning about the invoice.',
  'Please forward this to {G} before the meeting.',
  'Mr {S} will join us on {D} at {T}.',
  'Mrs {S} left a voicemail asking for a refund of {M}.',
  'Dr {S} said the results should be ready by {D}.',
  'My neighbour {G} is looking after the cat while we are in {C}.',
  '{G} and {G} are driving to {C} on {D}.',
  'Tell {G} that the flight was moved to {T}.',
  'We hired {P} from {O} to redo the kitchen.',
  'The reference letter was written by {P}.',
  'Could {G} pick up the kids at {T}?',
  'I had lunch with {P} and she recommended a lawyer in {C}.',
  '{P} works at {O} in {C}.',
  'Send the draft to {P}, who is handling the lease.',
  'Ask {G} whether the deposit of {M} came through.',
  'Our landlord, {P}, wants {N} copies of the form.',
  'Thanks to {G} for organising the trip to {C}.',
  'I need to write a thank-you note to {P}.',
  'Prof {S} approved my thesis outline on {D}.',
  'Ms {S} from {O} asked about the delivery.',
  '{G} texted me that the train from {C} is late.',
  'Remind me to call {G} on {D}.',
  'How do I tell {G} that I cannot come to the wedding?',
  'My sister {G} moved to {C} with her husband {G}.',
  'The package for {P} arrived at the office.',
  '{P} and {P} signed the agreement with {O}.',
  'Is {G} still coming to dinner on {D}?',
  'I owe {G} {M} for the concert tickets.',
  'Write an email to {P} declining the offer from {O}.',
  'Help me reply to {G}, who asked about the rent.',
  'Our new manager is {P}; she starts on {D}.',
  'My son {G} has a dentist appointment at {T}.',
  'Please book a table for {N} under the name {S}.',
  'The nurse, {P}, said to come back in {N} days.',
  'Draft a message to {G} about the broken heater.',
  '{P} from {C} won the raffle.',
  'Can you summarise what {G} said in the meeting?',
  'We are visiting {G} and {G} in {C} over the holidays.',
  'I am meeting {P} for coffee at {T}.',
  'The contract between {O} and {P} ends on {D}.',
  'Who should I contact at {O} if {G} is away?',
  'Dear {G}, thank you for your patience.',
  'Hi {G}, the documents are attached.',
  'Hello {P}, I hope you are well.',
  'Best regards, {P}',
  'Kind regards,\n{P}',
  'Cheers, {G}',
  '{G} said the car needs new tyres.',
  'My colleague {P} is out sick today.',
  'The tenant {P} has not paid since {D}.',
  'Grandma {G} turns {N} next month.',
  'I bought the sofa from {P} for {M}.',
  'Let {G} know the plumber comes at {T}.',
  'The school emailed {P} about the trip to {C}.',
  'Can you translate this letter for {G}?',
  '{G} wants to know if we can move the call to {D}.',
  'I am worried about {G}; he has not answered since {D}.',
  'The interview with {P} at {O} went well.',
  'Uncle {G} lives near {C}.',
  'Our accountant {P} needs the receipts by {D}.',
  'A man called {P} asked for you at reception.',
  'The witness, {P}, lives in {C}.',
  '{P} is the new head of sales at {O}.',
  'Please cc {G} and {G} on the reply.',
  'We adopted a dog from a shelter in {C}.',
  'Our office in {C} closes at {T} on {D}.',
  '{O} raised its prices by {M} a month.',
  'The meeting moved to {D} because of the holiday.',
  'May I ask how the refund works?',
  'Will you send the report before {D}?',
  'The invoice from {O} is due on {D}.',
  'I flew from {C} to {C} in {N} hours.',
  'What is the weather like in {C} in April?',
  'The quarterly review is on {D} at {T}.',
  'Our team has {N} people and a budget of {M}.',
  'Summer in {C} is hot and crowded.',
  'The train to {C} leaves at {T}.',
  'Mark the package as fragile, please.',
  'Grant access to the shared folder for the new staff.',
  'Bill the client for {N} hours of work.',
  'Hope the delivery arrives before {D}.',
  'Park near the entrance and walk to the lobby.',
  'Post the update to the team channel.',
  'The report from {O} says sales fell in {C}.',
  'Can you explain how mortgages work?',
  'Thank you for the quick reply.',
  'The Monday meeting is cancelled.',
  'Please check the attached schedule.',
  'In June we are going to {C}.',
  'The Board of {O} meets on {D}.',
  'The flight to {C} costs {M}.',
  'Apple pie is my favourite dessert.',
  'Turn left at the bank and then right.',
  'He said the store closes at {T}.',
  'She told me the parcel arrived.',
  'They visited {C} and loved it.',
  'Our lawyer at {O} reviewed the lease.',
  'The conference in {C} starts on {D}.',
  'I paid {M} for the repair.',
  'Write a short poem about autumn.',
  'Which train goes from {C} to {C}?',
  'Our internet provider {O} is down again.',
  'Set a reminder for {D} at {T}.',
  'The nearest hospital is in {C}.',
  'I applied for a job at {O}.',
  'The recipe needs {N} eggs.',
  'Send {P} the photos from {C}.',
  '{G}, can you check the numbers?',
  'Thanks, {G}!',
  'I spoke with {P} yesterday.',
  'Forward the quote from {O} to {P}.',
  'The best man was {P}.',
  '{S} family reunion is in {C} this year.',
  'My doctor, Dr {S}, prescribed antibiotics.',
  'Invite {G} {S} to the launch.',
  'My wife {G} thinks we should sell the car.',
  'My daughter {G} starts school on {D}.',
  'Did {G} get my message?',
  'The babysitter {G} can stay until {T}.',
  'Please tell Mr {S} the room is ready.',
  'I am writing on behalf of {P}.',
  'This is {P} from {O}.',
  'My name is {P} and I live in {C}.',
  'The account is held by {P}.',
  'Schedule a call with {P} and {O} on {D}.',
];

const formats = {
  date: [
    'Monday',
    'Tuesday',
    'Wednesday',
    'Thursday',
    'Friday',
    'Saturday',
    'Sunday',
    'next Monday',
    'next Friday',
    'tomorrow',
    'March 3',
    'June 14',
    '12 October',
    'the 3rd',
    'the end of the month',
    'January 21, 2025',
    'last Thursday',
  ],
  time: ['3 pm', '9:30', '10 am', 'noon', '7:45 pm', 'half past six', '14:00'],
  money: ['$250', '€40', '£1,200', '300 euros', '$19.99', '75 dollars', '£60'],
  number: ['two', 'three', '4', '12', 'five', '30', '100'],
  orgKinds: [
    'Ltd',
    'Inc',
    'Group',
    'Partners',
    'Holdings',
    'Logistics',
    'Foundation',
    'Bank',
    'Clinic',
    'Insurance',
    'Builders',
    'Legal',
    'Consulting',
    'Freight',
    'Dental',
    'Realty',
  ],
};

// The sizes make-data writes; the evaluation split is rebuilt from the same numbers (`train`
// sizes the template texts drawn before it, which keeps it the same split).
export const defaultCounts = {
  train: 60_000,
  eval: 2_000,
  composed: 80_000,
  templated: 30_000,
  dev: 1_500,
  shapes: 1_500,
};

// A small seeded generator: the same seed gives the same texts on every machine.
export function rng(seed) {
  let x = seed >>> 0;
  return () => {
    x = (x + 0x6d2b79f5) >>> 0;
    let t = x;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const pick = (random, list) => list[Math.floor(random() * list.length)];
export const capitalised = (w) => w.replace(/(^|[-' ])(\p{L})/gu, (_, lead, ch) => lead + ch.toUpperCase());

export function split(list, share, random) {
  const shuffled = [...list];
  for (let i = shuffled.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [shuffled[i], shuffled[j]] = [shuffled[j], shuffled[i]];
  }
  const cut = Math.round(shuffled.length * share);
  return { eval: shuffled.slice(0, cut), train: shuffled.slice(cut) };
}

/**
 * Fills templates with values from `pools` ({given, surnames, cities}, lower case): each call
 * appends one filled template to `before` and its spans to `spans`, and returns the new text.
 */
export function filler(random, pools) {
  function value(slot) {
    const g = () => capitalised(pick(random, pools.given));
    const s = () => capitalised(pick(random, pools.surnames));
    switch (slot) {
      case 'P':
        return ['PERSON', random() < 0.15 ? `${g()} ${s()}-${s()}` : `${g()} ${s()}`];
      case 'G':
        return ['PERSON', g()];
      case 'S':
        return ['PERSON', s()];
      case 'C':
        return ['GPE', capitalised(pick(random, pools.cities))];
      case 'O':
        return ['ORG', `${s()} ${pick(random, formats.orgKinds)}`];
      case 'D':
        return ['DATE', pick(random, formats.date)];
      case 'T':
        return ['TIME', pick(random, formats.time)];
      case 'N':
        return ['CARDINAL', pick(random, formats.number)];
      case 'M':
        return ['MONEY', pick(random, formats.money)];
    }
    throw new Error(`unknown slot ${slot}`);
  }
  return (template, before, spans) => {
    let text = before;
    let last = 0;
    for (const m of template.matchAll(/\{([A-Z])\}/g)) {
      text += template.slice(last, m.index);
      const [label, v] = value(m[1]);
      // A given name and a surname written side by side are one person.
      const prev = spans[spans.length - 1];
      if (label === 'PERSON' && prev?.label === 'PERSON' && prev.end === text.length - 1 && text.endsWith(' ')) {
        prev.end = text.length + v.length;
      } else spans.push({ start: text.length, end: text.length + v.length, label });
      text += v;
      last = m.index + m[0].length;
    }
    return text + template.slice(last);
  };
}

/** Texts of one or two sentences, each a template from `sentences` filled by `fill`. */
export function templateTexts(random, sentences, fill, count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    const sentenceCount = random() < 0.7 ? 1 : 2;
    let text = '';
    const spans = [];
    for (let s = 0; s < sentenceCount; s++) {
      if (s > 0) text += random() < 0.2 ? '\n' : ' ';
      text = fill(pick(random, sentences), text, spans);
    }
    out.push({ text, spans });
  }
  return out;
}

/**
 * The texts of both splits, each {text, spans: [{start, end, label}]} with label PERSON, GPE, ORG,
 * DATE, TIME, MONEY or CARDINAL. `lists` holds given names, surnames and cities in lower case.
 * Also the training side's own names and templates (`trainPools`, `trainTemplates`) and the
 * held-out templates (`evalTemplates`), for the training data built beside these texts.
 */
export function makeSplits({ seed, lists, trainCount, evalCount }) {
  const random = rng(seed);
  const plain = (w) => /^\p{Script=Latin}[\p{Script=Latin}'-]{1,}$/u.test(w);
  const given = split(lists.given.filter(plain), 0.2, random);
  const surnames = split(lists.surnames.filter(plain), 0.2, random);
  const cities = split(lists.cities.filter(plain), 0.2, random);
  const sentences = split(templates, 0.2, random);
  const pools = (part) => ({ given: given[part], surnames: surnames[part], cities: cities[part] });
  const make = (part, count) => templateTexts(random, sentences[part], filler(random, pools(part)), count);
  return {
    train: make('train', trainCount),
    eval: make('eval', evalCount),
    trainPools: pools('train'),
    evalPools: pools('eval'),
    trainTemplates: sentences.train,
    evalTemplates: sentences.eval,
  };
}

/**
 * What the model is trained, stopped and judged on. `eval` is makeSplits' held-out split. `dev`,
 * for choosing when to stop, is carved the same way from the training side: templates and names
 * of its own, which `train` does not use either. `train` is composed sentences and the remaining
 * templates; a composed text that matches a held-out template (eval, dev or
 * the held-out shapes of shapes.mjs) is made again. `shapes` fills those shapes with the
 * evaluation split's names.
 */
export function trainingSets({
  seed,
  lists,
  trainCount,
  evalCount,
  composedCount,
  templateCount,
  devCount,
  shapeCount = 0,
}) {
  const held = makeSplits({ seed, lists, trainCount, evalCount });
  const evalPools = held.evalPools;
  const random = rng(seed + 1);
  const names = Object.fromEntries(
    Object.entries(held.trainPools).map(([kind, list]) => [kind, split(list, 0.2, random)]),
  );
  const pools = (part) => Object.fromEntries(Object.entries(names).map(([kind, s]) => [kind, s[part]]));
  const sentences = split(held.trainTemplates, 0.2, random);
  const avoid = [...held.evalTemplates, ...sentences.eval, ...shapeTemplates].map(templatePattern);
  const fillTrain = filler(random, pools('train'));
  return {
    train: [
      ...composedTexts(random, fillTrain, composedCount, avoid),
      ...templateTexts(random, sentences.train, fillTrain, templateCount),
    ],
    // Generators of its own, so that a change to the training texts leaves the development split as it was.
    dev: templateTexts(rng(seed + 4), sentences.eval, filler(rng(seed + 5), pools('eval')), devCount),
    eval: held.eval,
    shapes: shapeSet({ seed, lists, count: shapeCount }),
    heldOut: { templates: avoid, pools: { train: pools('train'), dev: pools('eval'), eval: evalPools } },
  };
}

/** The held-out shapes (shapes.mjs) filled with the evaluation split's names. */
export function shapeSet({ seed, lists, count }) {
  const { evalPools } = makeSplits({ seed, lists, trainCount: 0, evalCount: 0 });
  // Generators of their own, so that the other sets stay what they were.
  return shapeTexts(rng(seed + 2), filler(rng(seed + 3), evalPools), count);
}

/** The model's label id of every word piece: B- on an entity's first piece, I- on the rest. */
export function pieceLabels(pieces, spans) {
  return pieces.map((p) => {
    const span = spans.find((s) => p.start >= s.start && p.end <= s.end);
    if (!span) return 0;
    return labels.indexOf(`${p.start === span.start ? 'B' : 'I'}-${span.label}`);
  });
}
