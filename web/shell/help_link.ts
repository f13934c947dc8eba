import { nativeApp } from './bridge';
import { siteBase } from './config';

export interface HelpLinkProps {
  href: string;
  onClick: (event: { preventDefault(): void }) => void;
}

/** Link properties that open a help page of the public web site in the default browser. */
export function helpLink(path = '/help'): HelpLinkProps {
  return {
    href: path,
    onClick: (event) => {
      event.preventDefault();
      nativeApp.openExternal(`${siteBase()}${path}`).catch(() => undefined);
    },
  };
}
