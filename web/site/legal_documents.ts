// The legal documents as the application carries them: a title and plain paragraphs each. The
// wording is the operator's and fixed English; the operator's details are build settings.
import { OPERATOR, rightsNotice } from '../shell/config';

export type LegalDocumentId = 'privacy' | 'gdpr' | 'terms' | 'license';

export interface LegalDocument {
  title: string;
  paragraphs: readonly string[];
}

const EFFECTIVE_DATE = '1 December 2026';
export const DELETION_SUBJECT = 'Data deletion request';

function privacy(): LegalDocument {
  const { supportEmail, name, address } = OPERATOR;
  return {
    title: 'Privacy Policy',
    paragraphs: [
      `To ask for deletion of your data, email ${supportEmail} with the subject "${DELETION_SUBJECT}". Write from the address of your account and say which data you want deleted: your account, your waitlist entry, or both.`,
      'On request we delete your account, its sign-in sessions and passkeys, your signed-in devices, your waitlist entry and any support mail we hold about you, within 30 days.',
      'We cannot delete what we never receive: chats, protected terms, writing samples and settings are kept on your own devices, and only you can erase them there, in Settings or by removing the app.',
      'When nobody asks, account data is kept while the account is in use and deleted 24 months after its last use. Service logs are kept for 30 days. Support mail is kept for 12 months.',
      `Orvane is operated by ${name}, ${address}, ${supportEmail}. This policy is effective from ${EFFECTIVE_DATE}.`,
      'This notice covers the Orvane web site, the Orvane web application and the Orvane applications for phones and computers.',
      'Orvane has two chat modes. In Kloak Chat, personal details are found on your device and replaced by placeholders before anything is sent. In Direct Chat, what you type is sent as written, and a question that needs the web is sent to our search providers.',
      'Photos you attach in Kloak Chat are read on your device and only the masked text is sent. In Direct Chat, a photo is sent as an image to answer your question and is not kept. Pictures you make are sent to you and not kept by us.',
      'Writing samples that shape replies in your own style are kept on your device and sent only with the requests that use them.',
      'When you ask about the weather, the place you ask about is sent to our weather provider, without your account.',
      'Answers may draw on our knowledge index of public sources. Your chats are never added to it.',
      'We do not hold your chats, your photos, the pictures you make, your protected terms or your writing samples once a reply is sent.',
      'We hold your account e-mail address, your sign-in sessions and passkeys, the devices signed in to your account, and short-lived service logs without chat content.',
      'Our processors host the service, run the models, answer web and weather questions and send e-mail. Each is bound by a data processing agreement.',
      'We process data to provide the service you ask for, to keep it secure and to answer support requests.',
      'Data is processed in the European Union, and with outside model providers that you choose in the regions they serve, under standard contractual clauses.',
      'You may ask for access, correction, deletion, restriction and a copy of your data, and you may object to processing. Write to us at the address above.',
      'Orvane is not directed at children under 16, and we do not knowingly hold their data.',
      'If you ask for early access, we keep your name, e-mail address and industry to invite you, and delete them when the waitlist closes or when you ask.',
      'If you apply for the beta, we keep your application to choose testers and delete it six months after the beta ends.',
    ],
  };
}

function gdpr(): LegalDocument {
  const { supportEmail, name, address } = OPERATOR;
  return {
    title: 'GDPR',
    paragraphs: [
      `The controller is ${name}, ${address}. Contact: ${supportEmail}.`,
      'Categories of data: account data (e-mail address), session and device data, the content of requests while they are answered, waitlist and beta applications, and support mail.',
      'Lawful bases: performance of the contract for the service, legitimate interests for security and abuse prevention, consent for the waitlist and beta mail, and legal obligations where they apply.',
      'We do not ask for special-category data. Kloak Chat keeps such details on your device; in Direct Chat, anything you write is processed only to answer you.',
      'You have the rights of access, rectification, erasure, restriction, portability and objection, and you may withdraw consent at any time.',
      'Our processors host the service, run the models, answer web and weather questions and send e-mail, under data processing agreements.',
      'Processing takes place in the European Union; transfers outside it rest on standard contractual clauses.',
      'We make no automated decisions that have legal or similarly significant effects on you.',
      'You have the right to complain to a supervisory authority, in particular in the country where you live or work.',
    ],
  };
}

function terms(): LegalDocument {
  const { name, address } = OPERATOR;
  return {
    title: 'Terms of Use',
    paragraphs: [
      `Orvane is operated by ${name}, ${address}. These terms are effective from ${EFFECTIVE_DATE}.`,
      'The early-access form is a request to be invited, not a contract. An invitation may or may not follow.',
      'Orvane is AI and can be wrong, including about people, news, health, money and the law. Its answers are not professional advice.',
      'Do not use output about a person to make decisions about credit, education, employment, housing, insurance, legal matters or medical care.',
      'Use Orvane lawfully. Do not use it to harm others, to break into systems, to make spam or malware, or to get around its limits.',
      'Do not make pictures of real people without their consent, sexual pictures, or pictures that mislead about real events.',
      'In Kloak Chat, personal details are replaced on your device before sending. In Direct Chat, what you type is sent as written. You choose the mode for each chat.',
      'Writing samples you add are yours; keep only text you may use.',
      'You own your input and, as far as the law allows, the output made for you.',
      'We do not use your content to train models.',
      'Orvane is provided as is, with no warranty. To the fullest extent the law allows, we are not liable for decisions, losses or harm that follow from using Orvane.',
      'You must be 16 or older.',
      'Nothing in these terms limits rights that the law of your country gives you and that cannot be waived.',
      'We may change these terms. When we do, the app shows the new terms, and you accept them before you continue.',
      'These terms are governed by the law of the Netherlands. The courts of Amsterdam are competent, unless the law of your country gives you another venue.',
    ],
  };
}

function license(): LegalDocument {
  const { name } = OPERATOR;
  return {
    title: 'License',
    paragraphs: [
      `The Orvane name, logo and web site belong to ${name}. This notice is effective from ${EFFECTIVE_DATE}.`,
      'You may view the site and print or save pages for your own use.',
      'While you follow the Terms of Use, you may use the Orvane web application and apps for your own purposes. You may not copy, sell or reverse engineer them.',
      rightsNotice(),
    ],
  };
}

export const LEGAL_DOCUMENT_IDS: readonly LegalDocumentId[] = ['privacy', 'gdpr', 'terms', 'license'];

/** Every document by id, built with the current operator settings. */
export const LEGAL_DOCUMENTS: Readonly<Record<LegalDocumentId, LegalDocument>> = Object.freeze({
  privacy: privacy(),
  gdpr: gdpr(),
  terms: terms(),
  license: license(),
});

export function isLegalDocumentId(value: string): value is LegalDocumentId {
  return (LEGAL_DOCUMENT_IDS as readonly string[]).includes(value);
}
