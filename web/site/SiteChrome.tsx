// The public site's chrome: links, the wordmark, the header and the footer.
import type { ReactNode } from 'react';
import { helpLink } from '../shell/help_link';
import { navigateTo } from '../shell/routes';
import {
  FOOTER_COLUMNS,
  HEADER_LINKS,
  IN_PAGE_PATHS,
  OPEN_APP_LINK,
  SITE_IDENTITY,
  WORDMARK_IMAGES,
  type SiteLinkEntry,
} from './site_tables';

export interface SiteLinkProps {
  href: string;
  onClick?: (event: { preventDefault(): void }) => void;
}

/** A mail address stays a plain link; the page's own paths move in the page; the rest opens the public site. */
export function siteLinkProps(href: string): SiteLinkProps {
  if (href.startsWith('mailto:')) return { href };
  if (IN_PAGE_PATHS.includes(href)) {
    return {
      href,
      onClick: (event) => {
        event.preventDefault();
        navigateTo(href);
      },
    };
  }
  return helpLink(href);
}

export function SiteLink({
  path,
  className,
  label,
  children,
}: {
  path: string;
  className?: string;
  label?: string;
  children: ReactNode;
}) {
  return (
    <a {...siteLinkProps(path)} className={className} aria-label={label}>
      {children}
    </a>
  );
}

export function SiteNavLink({ link, current }: { link: SiteLinkEntry; current?: string }) {
  const isCurrent = link.key !== 'none' && link.key === current;
  return (
    <a {...siteLinkProps(link.href)} aria-current={isCurrent ? 'page' : undefined}>
      {link.label}
    </a>
  );
}

export function SiteWordmark({ alt }: { alt: string }) {
  const { dark, light } = WORDMARK_IMAGES;
  return (
    <span className="qx-wordmark">
      <img className="qx-wordmark-dark" src={dark.src} width={dark.width} height={dark.height} alt={alt} />
      <img className="qx-wordmark-light" src={light.src} width={light.width} height={light.height} alt="" />
    </span>
  );
}

export function PublicHeader({ current, mainId = 'content' }: { current?: string; mainId?: string }) {
  return (
    <>
      <a className="qx-skip" href={`#${mainId}`}>
        {SITE_IDENTITY.skip}
      </a>
      <header className="qx-head">
        <SiteLink path="/" className="qx-home" label={SITE_IDENTITY.home}>
          <SiteWordmark alt="" />
        </SiteLink>
        <nav className="qx-nav" aria-label={SITE_IDENTITY.siteNav}>
          {HEADER_LINKS.map((link) => (
            <SiteNavLink key={link.key} link={link} current={current} />
          ))}
        </nav>
        <details className="qx-menu">
          <summary>{SITE_IDENTITY.menu}</summary>
          <nav aria-label={SITE_IDENTITY.siteNav}>
            {HEADER_LINKS.map((link) => (
              <SiteNavLink key={link.key} link={link} current={current} />
            ))}
          </nav>
        </details>
        <SiteLink path={OPEN_APP_LINK.href} className="qx-open">
          {OPEN_APP_LINK.label}
        </SiteLink>
      </header>
    </>
  );
}

export function PublicFooter({ current, year = new Date().getFullYear() }: { current?: string; year?: number }) {
  const { name, tagline, legalName, address, email } = SITE_IDENTITY;
  return (
    <footer className="qx-foot">
      <div className="qx-foot-brand">
        <SiteWordmark alt={name} />
        <p>{tagline}</p>
      </div>
      {FOOTER_COLUMNS.map((column) => (
        <nav key={column.heading} className="qx-foot-col" aria-label={column.heading}>
          <h2>{column.heading}</h2>
          <ul>
            {column.links.map((link) => (
              <li key={link.href}>
                <SiteNavLink link={link} current={current} />
              </li>
            ))}
          </ul>
        </nav>
      ))}
      <div className="qx-foot-base">
        <p>{`© ${year} ${legalName}`}</p>
        <p>
          {legalName} · {address} · <a href={`mailto:${email}`}>{email}</a>
        </p>
      </div>
    </footer>
  );
}
