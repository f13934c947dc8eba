import { isDesktopBuild, siteBase } from './config';
import { openLink } from './open_link';

export interface HelpLinkProps {
  href: string;
  onClick: (event: { preventDefault(): void }) => void;
}

/** Link properties that open a help page of the public web site in the default browser. */
export function helpLink(path = '/help'): HelpLinkProps {
  // On the public web site itself the link is an ordinary one.
  if (!isDesktopBuild) return { href: path, onClick: () => undefined };
  return {
    href: path,
    onClick: (event) => {
      event.preventDefault();
      void openLink(`${siteBase()}${path}`);
    },
  };
}
