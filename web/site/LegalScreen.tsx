// The legal documents and the support page, as routes of the window.
import { BrandMark } from '../widgets/BrandMark';
import { OPERATOR } from '../shell/config';
import { navigateTo } from '../shell/routes';
import { LEGAL_DOCUMENTS, type LegalDocumentId } from './legal_documents';
import { PageLink, SiteFooter } from './SiteFooter';

function PageHeader() {
  return (
    <header className="site-header">
      <button type="button" className="site-home" aria-label="Orvane" onClick={() => navigateTo('/')}>
        <BrandMark size="rail" />
      </button>
    </header>
  );
}

export function LegalScreen({ id }: { id: LegalDocumentId }) {
  const document = LEGAL_DOCUMENTS[id];
  return (
    <div className="site-page" data-route={`/${id}`}>
      <PageHeader />
      <article className="site-article">
        <h1 className="site-title">{document.title}</h1>
        {document.paragraphs.map((text, index) => (
          <p key={index}>{text}</p>
        ))}
      </article>
      <SiteFooter showAddress={false} />
    </div>
  );
}

/** A mail link with every part encoded, since the system opener refuses spaces. */
export function mailLink(address: string, subject: string): string {
  return `mailto:${encodeURIComponent(address).replace(/%40/g, '@')}?subject=${encodeURIComponent(subject)}`;
}

export const SUPPORT_SECTIONS: readonly { title: string; lines: readonly string[]; list?: boolean }[] = [
  {
    title: 'What to include',
    list: true,
    lines: [
      'A few facts help us find the problem:',
      'When it happened, with your time zone.',
      'Where you were using Orvane: iPhone, Android, or the web.',
      'The app version. In the app it is in Settings, under About.',
      'The Reference line from a report mail, if the message has one.',
    ],
  },
  {
    title: 'We cannot see your chats',
    lines: [
      'Orvane keeps no chats, photos or made pictures on its servers. If we should see one, paste the text or attach the picture to your e-mail.',
      '“Report a problem” on a reply or a picture starts that e-mail for you, with the facts above and nothing from the chat.',
    ],
  },
  {
    title: 'Delete your data',
    lines: [
      'To have your data deleted, e-mail us with the subject “Data deletion request”. The Privacy Policy lists the steps.',
      'Your chats, protected terms and settings stay on your device until you erase them in Settings or remove the app.',
    ],
  },
];

export function SupportPage() {
  const address = OPERATOR.supportEmail;
  return (
    <div className="site-page" data-route="/support">
      <PageHeader />
      <article className="site-article">
        <h1 className="site-title">Orvane Support</h1>
        <p>
          Write to <strong>{address}</strong>. We answer by email.
        </p>
        <p>
          <a href={mailLink(address, 'Orvane support')}>Email {address}</a>
        </p>
        {SUPPORT_SECTIONS.map((section) => (
          <section key={section.title} className="site-section">
            <h2>{section.title}</h2>
            {section.list ? (
              <>
                <p>{section.lines[0]}</p>
                <ul>
                  {section.lines.slice(1).map((line) => (
                    <li key={line}>{line}</li>
                  ))}
                </ul>
              </>
            ) : (
              section.lines.map((line) => <p key={line}>{line}</p>)
            )}
          </section>
        ))}
        <p className="site-links">
          <PageLink path="/privacy">Privacy Policy</PageLink> · <PageLink path="/terms">Terms of Use</PageLink>
        </p>
      </article>
      <SiteFooter showAddress={false} />
    </div>
  );
}
