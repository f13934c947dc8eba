// Writes the static help and legal pages from the site's own tables and components. The pages
// carry no script of their own except the help index's deferred filter, and no inline script.
import { renderToStaticMarkup } from 'react-dom/server';
import { siteBase } from '../../shell/config';
import { PublicFooter, PublicHeader } from '../SiteChrome';
import {
  ALL_STATIC_PAGES,
  documentTitle,
  hasContents,
  HELP_TOPICS,
  searchText,
  sectionId,
  sectionsOf,
  type StaticPage,
  type StaticSection,
} from './static_pages';

const MAC_DOWNLOAD = {
  host: 'https://download.orvane.app',
  path: '/mac/releases/1.0.0/orvane-linux-x86_64.tar.gz',
  version: '1.0.0',
  sha256: 'MAC_SHA256',
};

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function currentKey(page: StaticPage): string {
  if (page.kind === 'help' || page.kind === 'help-index') return 'help';
  return page.address.slice(1);
}

function Contents({ page }: { page: StaticPage }) {
  return (
    <nav className="qx-toc" aria-label="On this page">
      <h2>On this page</h2>
      <ul>
        {sectionsOf(page)
          .filter((section) => section.heading)
          .map((section) => (
            <li key={section.heading}>
              <a href={`#${sectionId(section.heading)}`}>{section.heading.replace(/\.$/, '')}</a>
            </li>
          ))}
      </ul>
    </nav>
  );
}

function HelpTopicsNav({ page }: { page: StaticPage }) {
  const links = [{ address: '/help', title: 'All topics' }, ...HELP_TOPICS];
  const list = (
    <ul>
      {links.map((topic) => (
        <li key={topic.address}>
          <a href={topic.address} aria-current={topic.address === page.address ? 'page' : undefined}>
            {topic.title}
          </a>
        </li>
      ))}
    </ul>
  );
  return (
    <>
      <nav className="qx-help-nav" aria-label="Help topics">
        <h2>Help topics</h2>
        {list}
      </nav>
      <details className="qx-help-menu">
        <summary>Help topics</summary>
        {list}
      </details>
    </>
  );
}

function Section({ section, runIn }: { section: StaticSection; runIn?: boolean }) {
  const id = section.heading ? sectionId(section.heading) : undefined;
  if (runIn && section.heading) {
    return (
      <p id={id} className="legal-runin">
        <strong>{section.heading}</strong> {section.paragraphs.join(' ')}
      </p>
    );
  }
  return (
    <section id={id} className="legal-section">
      {section.heading ? <h2>{section.heading}</h2> : null}
      {section.paragraphs.map((text) => (
        <p key={text}>{text}</p>
      ))}
      {section.list ? (
        <ul>
          {section.list.map((item) => (
            <li key={item}>{item}</li>
          ))}
        </ul>
      ) : null}
    </section>
  );
}

function HelpIndexBody() {
  return (
    <>
      <div className="help-filter" hidden>
        <label htmlFor="help-filter-input">Find a topic</label>
        <input
          id="help-filter-input"
          type="search"
          placeholder="For example: passkey, sync, pictures"
          autoComplete="off"
          spellCheck={false}
        />
        <p
          id="help-filter-status"
          role="status"
          aria-live="polite"
          data-empty="No topic matches. Try another word, or write to the support address below."
        />
      </div>
      <ul className="help-topics">
        {HELP_TOPICS.map((topic) => (
          <li key={topic.address} className="help-topic" data-search={searchText(topic)}>
            <h2>
              <a href={topic.address}>{topic.title}</a>
            </h2>
            <p>{topic.summary}</p>
            <ul>
              {topic.sections.map((section) => (
                <li key={section.heading}>{section.heading}</li>
              ))}
            </ul>
          </li>
        ))}
      </ul>
    </>
  );
}

function DownloadFacts() {
  return (
    <>
      <p>
        <a id="mac-download" className="legal-button" href={`${MAC_DOWNLOAD.host}${MAC_DOWNLOAD.path}`}>
          Download Orvane
        </a>
      </p>
      <p className="legal-facts">
        {'Linux with GTK 3 and WebKitGTK 4.1 · x86-64 · version '}
        <span id="mac-version">{MAC_DOWNLOAD.version}</span>
      </p>
      <p className="legal-facts">
        {'SHA-256 '}
        <code id="mac-sha256">{MAC_DOWNLOAD.sha256}</code>
      </p>
    </>
  );
}

function Title({ page }: { page: StaticPage }) {
  return (
    <>
      <h1>{page.title}</h1>
      <p className="who">{page.who}</p>
    </>
  );
}

function MainContent({ page }: { page: StaticPage }) {
  const sections = sectionsOf(page);
  return (
    <>
      {page.kind === 'help-index' ? <HelpIndexBody /> : null}
      {page.kind === 'download' ? <DownloadFacts /> : null}
      {sections.map((section) => (
        <Section key={section.heading || 'body'} section={section} runIn={page.runIn} />
      ))}
      {page.kind === 'download' ? <p className="legal-note">Download Orvane only from this web site.</p> : null}
    </>
  );
}

const markup = (node: React.ReactElement) => renderToStaticMarkup(node);

/** One page as a complete HTML document. */
export function renderStaticPage(page: StaticPage): string {
  const help = page.kind === 'help' || page.kind === 'help-index';
  const sheets = ['/legal.css', ...(help ? ['/help.css'] : []), '/site.css'];
  const head = [
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="color-scheme" content="dark light">',
    `<title>${escapeHtml(documentTitle(page))}</title>`,
    '<link rel="icon" type="image/png" href="/logo.png">',
    ...sheets.map((href) => `<link rel="stylesheet" href="${href}">`),
    ...(help ? [`<link rel="canonical" href="${escapeHtml(`${siteBase()}${page.address}`)}">`] : []),
    ...(page.kind === 'help-index' ? ['<script src="/help-filter.js" defer></script>'] : []),
  ];
  const mainClass = help ? 'legal-main help-main qx-help-main qx-doc' : 'legal-main';
  const contents = hasContents(page) ? `<!-- qx:toc -->${markup(<Contents page={page} />)}<!-- /qx:toc -->` : '';
  const rail = help ? `<!-- qx:help-nav -->${markup(<HelpTopicsNav page={page} />)}<!-- /qx:help-nav -->` : '';
  return [
    '<!doctype html>',
    '<html lang="en">',
    `<head>${head.join('')}</head>`,
    '<body class="qx-page">',
    `<!-- qx:header -->${markup(<PublicHeader current={currentKey(page)} />)}<!-- /qx:header -->`,
    `<div class="${help ? 'qx-help-layout' : 'legal-layout'}">`,
    rail,
    `<main id="content" class="${mainClass}">`,
    markup(<Title page={page} />),
    contents,
    markup(<MainContent page={page} />),
    '</main>',
    '</div>',
    `<!-- qx:footer -->${markup(<PublicFooter current={currentKey(page)} />)}<!-- /qx:footer -->`,
    '</body>',
    '</html>',
    '',
  ].join('\n');
}

export interface StaticFile {
  fileName: string;
  source: string;
}

export function renderStaticPages(): StaticFile[] {
  return ALL_STATIC_PAGES.map((page) => ({ fileName: page.file, source: renderStaticPage(page) }));
}
