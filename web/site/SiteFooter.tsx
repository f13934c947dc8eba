// The footer of the public pages: the page links, the help link, the rights notice and address.
import { OPERATOR, rightsNotice } from '../shell/config';
import { helpLink } from '../shell/help_link';
import { navigateTo } from '../shell/routes';

export const FOOTER_LINKS: readonly { path: string; label: string }[] = [
  { path: '/support', label: 'Support' },
  { path: '/privacy', label: 'Privacy' },
  { path: '/terms', label: 'Terms' },
  { path: '/gdpr', label: 'GDPR' },
  { path: '/license', label: 'License' },
];

/** A link that moves within the application (or to the site) instead of loading the page. */
export function PageLink({ path, children }: { path: string; children: React.ReactNode }) {
  return (
    <a
      href={path}
      onClick={(event) => {
        event.preventDefault();
        navigateTo(path);
      }}
    >
      {children}
    </a>
  );
}

export function SiteFooter({ showAddress = true, keep }: { showAddress?: boolean; keep?: readonly string[] }) {
  const links = keep ? FOOTER_LINKS.filter((link) => keep.includes(link.path)) : FOOTER_LINKS;
  return (
    <footer className="site-footer">
      <nav className="site-footer-links" aria-label="Orvane">
        {links.map((link) => (
          <PageLink key={link.path} path={link.path}>
            {link.label}
          </PageLink>
        ))}
        <a {...helpLink('/help')}>Help</a>
      </nav>
      <p className="site-footer-notice">{rightsNotice()}</p>
      {showAddress ? <p className="site-footer-notice">{`${OPERATOR.name}, ${OPERATOR.address}`}</p> : null}
    </footer>
  );
}
