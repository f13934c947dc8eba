// The beta survey: questions, consents, the page's texts and the beta terms.
export type BetaQuestionKind = 'text' | 'single' | 'multi' | 'scale' | 'yesno';

export interface BetaOption {
  value: string | boolean;
  label: string;
  supported?: boolean;
}

export interface BetaQuestionDef {
  id: string;
  kind: BetaQuestionKind;
  label: string;
  required: boolean;
  hint?: string;
  options?: readonly BetaOption[];
  max?: number;
  min?: number;
  autocomplete?: string;
  minLabel?: string;
  maxLabel?: string;
}

export interface BetaConsentDef {
  id: string;
  label: string;
  link?: string;
  linkText?: string;
  gate?: 'betaTerms';
}

export interface BetaConfig {
  version: number;
  cap: number;
  betaTerms: { live: boolean; version: string };
  questions: readonly BetaQuestionDef[];
  consents: readonly BetaConsentDef[];
}

export const YES_NO: readonly BetaOption[] = [
  { value: true, label: 'Yes' },
  { value: false, label: 'No' },
];

const supported = (value: string, label: string): BetaOption => ({ value, label, supported: true });
const PICK_ANY = 'Pick any that apply.';

export const BETA_CONFIG: BetaConfig = {
  version: 1,
  cap: 100,
  betaTerms: { live: true, version: '2026-10-17' },
  questions: [
    {
      id: 'phone',
      kind: 'single',
      label: 'Which phone would you test on?',
      required: true,
      options: [supported('iphone', 'iPhone'), supported('android', 'Android'), supported('both', 'Both')],
    },
    {
      id: 'country',
      kind: 'text',
      label: 'Which country do you live in?',
      required: true,
      max: 60,
      autocomplete: 'country-name',
    },
    {
      id: 'language',
      kind: 'single',
      label: 'Which language would you mainly use with Orvane?',
      required: true,
      options: [
        supported('en', 'English'),
        supported('nl', 'Dutch'),
        supported('fr', 'French'),
        supported('de', 'German'),
        supported('it', 'Italian'),
        supported('es', 'Spanish'),
        supported('pt', 'Portuguese'),
        supported('sv', 'Swedish'),
        supported('da', 'Danish'),
        supported('nb', 'Norwegian'),
        supported('pl', 'Polish'),
        { value: 'other', label: 'Another language', supported: false },
      ],
    },
    {
      id: 'ai_use',
      kind: 'single',
      label: 'How often do you use AI assistants today?',
      required: true,
      options: [
        { value: 'daily', label: 'Daily' },
        { value: 'weekly', label: 'Weekly' },
        { value: 'rarely', label: 'Rarely' },
        { value: 'never', label: 'Never' },
      ],
    },
    {
      id: 'assistants',
      kind: 'multi',
      label: 'Which ones do you use?',
      hint: PICK_ANY,
      required: false,
      options: [
        { value: 'chatgpt', label: 'ChatGPT' },
        { value: 'gemini', label: 'Gemini' },
        { value: 'claude', label: 'Claude' },
        { value: 'copilot', label: 'Copilot' },
        { value: 'perplexity', label: 'Perplexity' },
        { value: 'other', label: 'Another one' },
      ],
    },
    {
      id: 'uses',
      kind: 'multi',
      label: 'What would you mainly use it for?',
      hint: PICK_ANY,
      required: false,
      options: [
        { value: 'everyday', label: 'Everyday questions and looking things up' },
        { value: 'writing', label: 'Writing (emails, messages, work)' },
        { value: 'advice', label: 'Advice and talking things through' },
        { value: 'health', label: 'Health' },
        { value: 'money_legal', label: 'Money, tax and legal' },
        { value: 'travel', label: 'Travel and going out' },
        { value: 'study', label: 'Study and learning' },
        { value: 'pictures', label: 'Pictures' },
        { value: 'coding', label: 'Coding and tech help' },
        { value: 'other', label: 'Something else' },
      ],
    },
    { id: 'uses_other', kind: 'text', label: 'If something else, what?', required: false, max: 120 },
    {
      id: 'privacy',
      kind: 'scale',
      label: 'How much does privacy matter to you when you use AI?',
      required: true,
      min: 1,
      max: 5,
      minLabel: 'Not much',
      maxLabel: 'A great deal',
    },
    {
      id: 'feedback',
      kind: 'yesno',
      label: 'Would you report problems and answer a short survey at the end of the beta?',
      required: true,
      options: YES_NO,
    },
    { id: 'call', kind: 'yesno', label: 'Would you be open to a 5-minute call?', required: true, options: YES_NO },
  ],
  consents: [
    { id: 'contact', label: 'Contact me about the Orvane beta.' },
    { id: 'privacy', label: 'I’ve read the Privacy Policy.', link: '/privacy', linkText: 'Privacy Policy' },
    {
      id: 'terms',
      label: 'I agree to the Orvane Beta Terms.',
      link: '/beta-terms',
      linkText: 'Orvane Beta Terms',
      gate: 'betaTerms',
    },
  ],
};

export const BETA_COPY = Object.freeze({
  kicker: 'Orvane beta',
  title: 'Help us test Orvane before it launches.',
  lead: 'We are looking for about a hundred people to try the Orvane phone app before its public launch. Orvane is an AI assistant that does not keep your chats.',
  reasonsLabel: 'Why join',
  reasons: [
    { title: 'Early access', text: 'Try Orvane before the public launch.' },
    { title: 'Private AI', text: 'An assistant that doesn’t keep your chats or train on them.' },
    { title: 'Help shape it', text: 'Your feedback shapes the final app.' },
  ],
  steps: [
    'Answer a few questions. It takes about two minutes.',
    'We read every application ourselves.',
    'If we pick you, we email you an invitation to the phone test.',
  ],
  emailLabel: 'Email',
  emailHint: 'We use it only to contact you about the beta.',
  submit: 'Apply for the beta',
  sending: 'Sending…',
  missing: 'Please answer the questions marked as required.',
  failed: 'Could not send that. Please try again.',
  human: 'Confirm you are human, then try again.',
  busy: 'Too many tries from here. Please try again later.',
  thanksTitle: 'Thank you. Your application is in.',
  thanksBody:
    'We read each one ourselves and will email you if there is a place for you. If you send the form again with the same email, we update your answers instead of adding a second application.',
  home: 'Back to Orvane',
  required: 'required',
  pageTitle: 'Help Test Orvane | Private AI Beta',
});

export const BETA_TERMS_TEXT = Object.freeze({
  title: 'Orvane Beta Terms',
  intro:
    'These terms add to the Orvane Terms of Use and the Privacy Policy, which apply in full and decide wherever these terms say nothing. You must be 16 or older to take part.',
  sections: [
    {
      heading: 'A test version',
      paragraphs: [
        'The beta is a pre-release build. It can change, break or stop working, and the beta can end at any time.',
      ],
    },
    {
      heading: 'Your feedback',
      paragraphs: [
        'We may use the feedback you send to improve Orvane, without payment. Your chats are still not kept or used for training.',
      ],
    },
    {
      heading: 'Privacy',
      paragraphs: ['The Privacy Policy applies. We store your application and contact details to run the beta.'],
    },
    {
      heading: 'No warranty',
      paragraphs: ['The beta is provided as is, within the limits the law allows.'],
    },
    {
      heading: 'Leaving the beta',
      paragraphs: [
        'You can leave at any time: remove the test app, and e-mail the support address to have your application deleted.',
      ],
    },
    {
      heading: 'Changes',
      paragraphs: [
        'We announce material changes to these terms by e-mail or in the app. Questions go to the support address.',
      ],
    },
  ],
});
