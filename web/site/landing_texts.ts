// The landing page's texts.
import type { SiteIconName } from './site_icons';

export const LANDING_HERO = Object.freeze({
  kicker: 'Orvane for iPhone and Android',
  title: 'The AI assistant that doesn’t keep your chats.',
  lead: 'Orvane answers questions, helps you write, reads your documents and photos, and makes pictures. It runs on a model we host on our own servers. We do not keep your chats, we do not train on them, and there are no ads.',
  demoLabel: 'An example Orvane chat',
  chip: 'Direct',
  ask: 'Easy dinner for six tonight? One of us is vegetarian.',
  reply:
    'Try a build-your-own taco night: spiced black beans and roast peppers for everyone, with chicken on the side for those who want it. Add rice, salsa, lime and a green salad.',
  followUps: ['Make a shopping list', 'Make it vegan'],
  composer: 'Ask Orvane',
  cardChip: 'Kloak',
  cardTitle: 'Masked on your device before sending',
  sample: 'Text Mara Jensen at 06 1234 5678',
  masked: 'Text [Kloak_1] at [Kloak_2]',
});

export const LANDING_FEATURES: readonly { icon: SiteIconName; name: string; text: string }[] = [
  { icon: 'chat', name: 'Everyday help', text: 'Questions, plans, explanations and a second opinion, any time.' },
  {
    icon: 'globe',
    name: 'Web answers with sources',
    text: 'Current answers from the web, with the pages they came from.',
  },
  { icon: 'weather', name: 'Weather', text: 'The forecast for any place you name, in plain words.' },
  { icon: 'picture', name: 'Pictures', text: 'Make a picture from a sentence, or edit and combine your photos.' },
  { icon: 'document', name: 'Documents and photos', text: 'Add a file or a photo and ask about what is in it.' },
  { icon: 'language', name: 'Eleven languages', text: 'Write in your own language; Orvane answers in it.' },
];

export const LANDING_MODES = [
  {
    name: 'Direct Chat',
    chip: 'Direct',
    text: 'Sends your message as you wrote it.',
    struck: false,
    points: ['The fastest way to ask', 'Web answers with sources', 'Photos, documents and pictures'],
  },
  {
    name: 'Kloak Chat',
    chip: 'Kloak',
    text: 'Masks the personal details it recognises on your device before sending. Detection is in beta. Web search is off unless you turn it on, and then it only sees the masked text.',
    struck: true,
    points: ['Masking happens on your device', 'Add your own terms to always mask', 'Patent pending'],
  },
] as const;

export const LANDING_PRIVACY = Object.freeze({
  title: 'Privacy, plainly',
  points: ['We don’t keep your chats', 'We don’t train on them', 'Run on our own servers', 'No ads'],
  note: 'Web questions go to search providers, and weather questions send the place name to weather services.',
  link: 'Read the Privacy Policy',
});

export const LANDING_FAQ: readonly { question: string; answer: string }[] = [
  {
    question: 'Does Orvane keep my chats?',
    answer: 'No. Your chats stay on your device. Our servers answer each message and keep nothing of it.',
  },
  {
    question: 'What is the difference between Direct Chat and Kloak Chat?',
    answer:
      'Direct Chat sends what you write. Kloak Chat first replaces the names, numbers and other personal details it recognises with placeholders, on your device, and puts them back in the answer.',
  },
  {
    question: 'Who answers my questions?',
    answer: 'A language model that we run on our own servers. No other AI company sees your chats.',
  },
  {
    question: 'Which languages does Orvane speak?',
    answer: 'English, Dutch, French, German, Italian, Spanish, Portuguese, Swedish, Danish, Norwegian and Polish.',
  },
  {
    question: 'Is it always right?',
    answer: 'No. Orvane can be wrong. Check anything important yourself, especially about health, money and the law.',
  },
];

export const LANDING_CLOSING = Object.freeze({
  title: 'Say hello to Orvane.',
  honesty:
    'Orvane is AI and can be wrong, including about news, money, health, and the law. Check anything important yourself.',
  invite: 'The web app is an invite-only beta.',
  signIn: 'Sign in',
  ask: 'Ask for a web invite',
});
