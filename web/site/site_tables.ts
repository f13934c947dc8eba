// The public site's identity texts and link tables. The site has no catalogue family: its texts
// are English constants.
import { OPERATOR } from '../shell/config';

export const SITE_IDENTITY = Object.freeze({
  name: 'Orvane',
  home: 'Orvane home',
  skip: 'Skip to content',
  menu: 'Menu',
  siteNav: 'Site',
  tagline: 'A calm, capable AI assistant that doesn’t keep your chats.',
  legalName: OPERATOR.name,
  address: OPERATOR.address,
  email: OPERATOR.supportEmail,
});

export interface SiteLinkEntry {
  key: string;
  href: string;
  label: string;
}

export const HEADER_LINKS: readonly SiteLinkEntry[] = [
  { key: 'help', href: '/help', label: 'Help' },
  { key: 'privacy', href: '/privacy', label: 'Privacy' },
  { key: 'terms', href: '/terms', label: 'Terms' },
  { key: 'beta', href: '/beta', label: 'Beta' },
];

export const OPEN_APP_LINK = Object.freeze({ href: '/app', label: 'Open Orvane' });

export interface FooterColumn {
  heading: string;
  links: readonly SiteLinkEntry[];
}

export const FOOTER_COLUMNS: readonly FooterColumn[] = [
  {
    heading: 'Product',
    links: [
      { key: 'beta', href: '/beta', label: 'Beta' },
      { key: 'none', href: '/app', label: 'Open Orvane' },
    ],
  },
  {
    heading: 'Help',
    links: [
      { key: 'help', href: '/help', label: 'How-to guides' },
      { key: 'support', href: '/support', label: 'Support' },
      { key: 'none', href: `mailto:${SITE_IDENTITY.email}`, label: 'Contact' },
    ],
  },
  {
    heading: 'Legal',
    links: [
      { key: 'privacy', href: '/privacy', label: 'Privacy' },
      { key: 'terms', href: '/terms', label: 'Terms' },
      { key: 'gdpr', href: '/gdpr', label: 'GDPR' },
      { key: 'license', href: '/license', label: 'License' },
    ],
  },
];

/** Paths the page itself draws; every other one belongs to the public web site. */
export const IN_PAGE_PATHS: readonly string[] = ['/', '/app', '/beta'];

export const WORDMARK_IMAGES = Object.freeze({
  dark: { src: '/brand/wordmark-dark.png', width: 106, height: 32 },
  light: { src: '/brand/wordmark-light.png', width: 106, height: 32 },
});
