// The help centre and the legal pages: plain HTML documents written when the site is built.
import { OPERATOR } from '../../shell/config';

export interface StaticSection {
  heading: string;
  paragraphs: readonly string[];
  list?: readonly string[];
}

export type StaticKind = 'help-index' | 'help' | 'legal' | 'download';

export interface StaticPage {
  file: string;
  address: string;
  title: string;
  kind: StaticKind;
  /** The line under the title. */
  who: string;
  /** One sentence for the help index (topic pages). */
  summary?: string;
  sections: readonly StaticSection[];
  /** Headings run into their paragraph instead of standing alone. */
  runIn?: boolean;
}

const { supportEmail: EMAIL, name: ENTITY, address: ADDRESS } = OPERATOR;

export const STILL_STUCK: StaticSection = {
  heading: 'Still stuck?',
  paragraphs: [
    `Write to ${EMAIL} and say what you tried. The Support page lists what helps us answer quickly. We cannot see your chats, so include any text we should read.`,
  ],
};

// A page's file name: its name and ".html".
const html = (name: string) => `${name}.html`;

const s = (heading: string, ...paragraphs: string[]): StaticSection => ({ heading, paragraphs });

export const HELP_TOPICS: readonly StaticPage[] = [
  {
    file: html('help-iphone'),
    address: '/help/iphone',
    title: 'Orvane on iPhone',
    kind: 'help',
    who: 'Installing Orvane on an iPhone, signing in and finding your way around.',
    summary: 'Install the app, sign in and start your first chat on an iPhone.',
    sections: [
      s(
        'Get the app',
        'During the beta, Orvane for iPhone comes through the invitation we email you. Open the link on the iPhone and follow the steps.',
      ),
      s(
        'Sign in',
        'Enter the email address of your invitation. We send a code; type it in the app. No password is needed.',
      ),
      s(
        'The first time you open it',
        'Orvane explains the two chat modes and asks whether it may send notifications for reminders. You can change both later in Settings.',
      ),
      s(
        'Your first chat',
        'Type a question and send it. Pick Kloak Chat to mask personal details before they leave the phone, or Direct Chat for web answers and pictures.',
      ),
      s(
        'Where things are in Settings',
        'Settings holds your language, appearance, protected terms, sync, help and the button that erases everything on the phone.',
      ),
    ],
  },
  {
    file: html('help-mac'),
    address: '/help/mac',
    title: 'Orvane for Linux',
    kind: 'help',
    who: 'The desktop app for this computer: installing, signing in, updates and locking.',
    summary: 'Download the desktop app, sign in through the browser and keep it up to date.',
    sections: [
      s(
        'Download and install',
        'Download Orvane from the public web site only. Unpack the download and run its installer for your user; Orvane then shows among your applications.',
      ),
      s('The first time you open it', 'Orvane asks you to sign in and to pick a lock: your login password or none.'),
      s(
        'Sign in',
        'Orvane opens the sign-in page in your browser. Sign in there with your passkey; the browser hands you back to the app.',
      ),
      s(
        'Updates',
        'Orvane checks for updates by itself. Each update is signed and checked before it installs, and only installs when you say so.',
      ),
      s(
        'Lock Orvane',
        'With the lock on, Orvane asks for your login password when it opens and after it has been idle.',
      ),
      s(
        'Your phone’s chats on this computer',
        'Link this computer to your phone under Settings → Sync to see the phone’s chats here. The chats travel encrypted between your devices only.',
      ),
    ],
  },
  {
    file: html('help-web'),
    address: '/help/web',
    title: 'Orvane on the web',
    kind: 'help',
    who: 'Using Orvane in a browser during the invite-only web beta.',
    summary: 'Sign in to the web app with a passkey and chat in the browser.',
    sections: [
      s(
        'Signing in after that',
        'After the first sign-in from your invitation, you sign in with the passkey you made, on the same browser or a device that has it.',
      ),
      s('Passkeys', 'A passkey replaces a password. Your browser or password manager keeps it; Orvane never sees it.'),
      s(
        'Your first chat',
        'Open the web app, choose a chat mode and ask. Chats stay in this browser until you erase them.',
      ),
    ],
  },
  {
    file: html('help-chat'),
    address: '/help/chat',
    title: 'Kloak Chat and Direct Chat',
    kind: 'help',
    who: 'The two ways to chat, and what each sends.',
    summary: 'What Kloak Chat masks, what Direct Chat sends and how to switch.',
    sections: [
      s(
        'Direct Chat',
        'Direct Chat sends what you write as you wrote it. It can search the web, read photos and documents, and make pictures.',
      ),
      s(
        'Kloak Chat',
        'Kloak Chat finds names, numbers and other personal details on your device and replaces them with placeholders before sending. The answer comes back with your details put back in. Detection is in beta and can miss things.',
      ),
      s(
        'Switch between them',
        'Pick the mode when you start a chat. A chat keeps its mode; start a new chat to use the other one.',
      ),
      s(
        'My Protected Terms',
        'Add words that Kloak Chat should always mask, such as a project or a family name, under Settings → My Protected Terms.',
      ),
      s('Web search', 'In Kloak Chat web search is off unless you turn it on, and then it only sees the masked text.'),
    ],
  },
  {
    file: html('help-pictures'),
    address: '/help/pictures',
    title: 'Pictures',
    kind: 'help',
    who: 'Making pictures, editing photos and combining two.',
    summary: 'Make a picture from a sentence, edit a photo or combine two photos.',
    sections: [
      s('Create a picture', 'In Direct Chat, describe the picture you want. Orvane makes it and shows it in the chat.'),
      s('Edit a photo', 'Attach a photo and say what to change, such as the background or the light.'),
      s('Combine two photos', 'Attach two photos and say how they go together.'),
      s(
        'What to know',
        'Pictures are made on our servers and sent to you; we do not keep them. Pictures of real people in harmful situations are refused.',
      ),
    ],
  },
  {
    file: html('help-documents'),
    address: '/help/documents',
    title: 'Documents and files',
    kind: 'help',
    who: 'Asking about PDFs, Word files, text files and photos of pages.',
    summary: 'Add a file to a chat and ask about it, long files included.',
    sections: [
      s(
        'Add a file',
        'Use the attach button or drop a file on the chat. Orvane reads its text and answers your question about it.',
      ),
      s(
        'Long files: Read the whole file',
        'For a long file, Orvane first answers from the parts that matter most. Choose Read the whole file for an answer that takes every page into account.',
      ),
      s('Limits', 'Files up to 20 MB and a few hundred pages work best. Scanned pages are read as photos.'),
    ],
  },
  {
    file: html('help-sync'),
    address: '/help/sync',
    title: 'Sync and linking',
    kind: 'help',
    who: 'Keeping your chats on more than one device.',
    summary: 'Link a computer or a browser to your phone and keep chats in step.',
    sections: [
      s(
        'Sync is rolling out',
        'Sync reaches accounts step by step during the beta. When it is on for you, it shows under Settings → Sync.',
      ),
      s(
        'What syncs, and what stays put',
        'Chats, projects and protected terms sync. The lock, the appearance and downloaded files stay on each device.',
      ),
      s(
        'Orvane can’t restore synced chats',
        'Synced chats are encrypted with keys only your devices hold. If you lose every device, we cannot bring the chats back.',
      ),
      s(
        'Link a computer or a browser',
        'On the phone, open Settings → Sync → Link a device, and type the code the new device shows.',
      ),
      s('The code’s countdown', 'A linking code is valid for a few minutes. When it runs out, ask for a new one.'),
      s(
        'Passkey on the web, the keyring on this computer',
        'A browser keeps its sync key with your passkey; the desktop app keeps it in the keyring of your login.',
      ),
      s(
        'Unlink, and the device limit',
        'Unlink a device under Settings → Sync. An account can link up to ten devices.',
      ),
      s(
        'If sync isn’t working',
        'Check that every device is online and signed in to the same account, then try again from Settings → Sync.',
      ),
    ],
  },
  {
    file: html('help-privacy'),
    address: '/help/privacy',
    title: 'Privacy basics',
    kind: 'help',
    who: 'What Orvane keeps, what it sends, and how to erase it.',
    summary: 'Where your chats live, what is sent and how to erase your data.',
    sections: [
      s('Your chats', 'Your chats live on your devices. Our servers answer each message and keep nothing of it.'),
      s(
        'What is sent',
        'Each message goes to our servers to be answered: masked in Kloak Chat, as written in Direct Chat. Web questions go to search providers and weather questions send the place name to weather services.',
      ),
      s(
        'Erase your data',
        'Settings → Erase removes everything Orvane keeps on the device. To have your account deleted, follow the steps in the Privacy Policy.',
      ),
    ],
  },
  {
    file: html('help-troubleshooting'),
    address: '/help/troubleshooting',
    title: 'Troubleshooting',
    kind: 'help',
    who: 'Fixes for the problems people meet most.',
    summary: 'Expired codes, sign-in trouble, an app that won’t open, sync and odd answers.',
    sections: [
      s('A code expired', 'Codes are short-lived on purpose. Ask for a new one and use it within a few minutes.'),
      s(
        'Can’t sign in',
        'Check the email address of your invitation and the clock of your device. A browser without your passkey cannot sign you in.',
      ),
      s(
        'The desktop app won’t open',
        'Download it again from the public web site, install it again for your user, then open it once from your applications.',
      ),
      s('Sync problems', 'See the sync help for the checks that fix most sync problems.'),
      s(
        'An answer looks wrong',
        'Orvane can be wrong. Ask again with more detail, check important facts yourself, and use Report a problem on the reply.',
      ),
    ],
  },
];

export const HELP_INDEX: StaticPage = {
  file: html('help'),
  address: '/help',
  title: 'Orvane Help',
  kind: 'help-index',
  who: 'How-to guides for Orvane on iPhone, Mac, and the web.',
  sections: [
    s(
      'Contact support',
      `Write to ${EMAIL}. In the app, Settings → Help → Contact support starts the email for you, with nothing from your chats attached. The Support page says what to include.`,
    ),
  ],
};

export const LEGAL_PAGES: readonly StaticPage[] = [
  {
    file: html('privacy'),
    address: '/privacy',
    title: 'Orvane Privacy Policy and data deletion',
    kind: 'legal',
    who: `How ${ENTITY} handles your information, and how to have it deleted.`,
    sections: [
      s(
        'How to request that Orvane delete your data',
        `Email ${EMAIL} with the subject “Data deletion request” from the address of your account, and say what to delete.`,
      ),
      s(
        'What we delete when you ask',
        'Your account, its sign-in sessions and passkeys, your signed-in devices, your waitlist entry, your beta application and support mail about you, within 30 days.',
      ),
      s(
        'What we do not delete, or cannot delete for you',
        'Chats, protected terms and settings are on your devices; only you can erase them there. Records the law makes us keep are kept for as long as it says.',
      ),
      s(
        'How long we keep data if you do not ask',
        'Account data is deleted 24 months after its last use, service logs after 30 days and support mail after 12 months.',
      ),
      s('What this notice covers', `The Orvane web site, web app and apps, run by ${ENTITY}, ${ADDRESS}.`),
      s(
        'Two modes',
        'Kloak Chat masks personal details on your device before sending; Direct Chat sends what you write as written.',
      ),
      s(
        'Photos and pictures',
        'Photos are used to answer the message they come with and are not kept. Pictures you make are sent to you and not kept.',
      ),
      s('Write in my voice', 'Writing samples stay on your device and go only with the requests that use them.'),
      s('Weather', 'A weather question sends the place name to our weather provider, without your account.'),
      s('The knowledge index', 'Answers may draw on our index of public sources. Your chats are never added to it.'),
      s('What we do not hold', 'Your chats, your photos, the pictures you make and your protected terms.'),
      s(
        'What we hold',
        'Your email address, your account and device records, the timing of requests without their content, and mail you send us.',
      ),
      s(
        'Processors',
        'Hosting, email delivery, web search and weather providers, each bound by a processing agreement.',
      ),
      s('Why', 'To provide the service you asked for, to keep it secure, and to meet our legal duties.'),
      s(
        'Where your information is processed',
        'In the European Economic Area. Web search providers may process search text elsewhere under standard contractual clauses.',
      ),
      s(
        'Your rights',
        `You may ask for access, correction, deletion, restriction or a copy of your data, and object to processing, at ${EMAIL}. You may also complain to your data protection authority.`,
      ),
      s('Children', 'Orvane is not for children under 16.'),
      s(
        'Waitlist',
        'If you join the waitlist we keep your email address until we invite you or you ask us to remove it.',
      ),
      s(
        'Beta recruiting',
        'Beta applications and their answers are kept to run the beta and deleted when it ends, or sooner when you ask.',
      ),
    ],
  },
  {
    file: html('terms'),
    address: '/terms',
    title: 'Terms of Use',
    kind: 'legal',
    runIn: true,
    who: `The terms for using Orvane, offered by ${ENTITY}.`,
    sections: [
      s('Pictures.', 'Do not make pictures of real people without their consent, or pictures that are illegal.'),
      s('Write in my voice.', 'Use only writing samples that are yours to use.'),
      s('Content.', 'You keep the rights to what you write. Answers can be wrong; check anything important.'),
      s('No use of content.', 'We do not use your chats to train models or for advertising.'),
      s('Mandatory rights.', 'Nothing in these terms limits rights that the law of your country gives you.'),
      s('Changes.', 'We announce material changes in advance by email or in the app.'),
    ],
  },
  {
    file: html('gdpr'),
    address: '/gdpr',
    title: 'GDPR',
    kind: 'legal',
    runIn: true,
    who: `How ${ENTITY} meets the General Data Protection Regulation.`,
    sections: [
      s('Categories.', 'Account and contact data, device records, request timings and support mail.'),
      s('Lawful bases.', 'The contract with you, our legitimate interest in a secure service, and legal duties.'),
      s('Where processing takes place.', 'In the European Economic Area, with safeguards for any transfer outside it.'),
    ],
  },
  {
    file: html('license'),
    address: '/license',
    title: 'License',
    kind: 'legal',
    who: 'The licence under which you may use the Orvane apps.',
    sections: [
      {
        heading: '',
        paragraphs: [
          `${ENTITY} grants you a personal, non-exclusive, non-transferable licence to use the Orvane apps on devices you own or control, under the Terms of Use. Third-party components are used under their own licences.`,
        ],
      },
    ],
  },
  {
    file: html('support'),
    address: '/support',
    title: 'Support',
    kind: 'legal',
    who: `Write to ${EMAIL}. We answer by email.`,
    sections: [
      {
        heading: 'What to include',
        paragraphs: ['A few facts help us find the problem:'],
        list: [
          'When it happened, with your time zone.',
          'Where you were using Orvane: iPhone, Android, this computer or the web.',
          'The app version, shown in Settings under About.',
        ],
      },
      s(
        'We cannot see your chats',
        'Orvane keeps no chats on its servers. If we should see one, paste the text into your email.',
      ),
      s(
        'Delete your data',
        'To have your data deleted, email us with the subject “Data deletion request”. The Privacy Policy lists the steps.',
      ),
    ],
  },
  {
    file: html('mac'),
    address: '/mac',
    title: 'Orvane for Linux',
    kind: 'download',
    who: 'Everything in Orvane, in its own window, with the login password as its lock.',
    sections: [
      s(
        'Signed and checked.',
        'Each download and each update is signed, and the app checks the signature before an update installs.',
      ),
      s(
        'What stays on this computer',
        'Your chats, the vault key in the keyring, text read from photos and protected details.',
      ),
      s(
        'What leaves this computer',
        'Each message, masked in Kloak Chat or as written in Direct Chat, and web questions in Direct Chat.',
      ),
    ],
  },
];

export const ALL_STATIC_PAGES: readonly StaticPage[] = [HELP_INDEX, ...HELP_TOPICS, ...LEGAL_PAGES];

/** The document title of a page. */
export function documentTitle(page: StaticPage): string {
  if (page.kind === 'help') return `${page.title} | Help | Orvane`;
  if (['/terms', '/gdpr', '/license', '/support'].includes(page.address)) return `${page.title} | Orvane`;
  return page.title;
}

/** Pages that start with "On this page" and, for help topics, end with "Still stuck?". */
export function hasContents(page: StaticPage): boolean {
  return page.kind === 'help' || ['/privacy', '/terms', '/gdpr', '/support'].includes(page.address);
}

export function sectionsOf(page: StaticPage): readonly StaticSection[] {
  return page.kind === 'help' || page.kind === 'help-index' ? [...page.sections, STILL_STUCK] : page.sections;
}

export function sectionId(heading: string): string {
  return (
    heading
      .toLowerCase()
      .normalize('NFKD')
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-+|-+$/g, '') || 'section'
  );
}

/** The lower-cased plain text of a page, which the help index's filter searches. */
export function searchText(page: StaticPage): string {
  const parts = [page.title, page.who, page.summary ?? ''];
  for (const section of sectionsOf(page)) parts.push(section.heading, ...section.paragraphs, ...(section.list ?? []));
  return parts.join(' ').replace(/\s+/g, ' ').trim().toLowerCase();
}
