// Links that leave the application. The host answers whether a browser or mail program really
// started; when none did (or the host tells of a menu item's link nothing opened), the page
// shows the address to copy (LinkFailureHost).
import { nativeApp, onNativeEvent } from './bridge';

type UnopenedListener = (url: string) => void;

const listeners = new Set<UnopenedListener>();

function tellUnopened(url: string): void {
  for (const listener of listeners) listener(url);
}

/** Every link nothing opened, from the page's own opens and from the host, until the stop. */
export function onUnopenedLink(listener: UnopenedListener): () => void {
  listeners.add(listener);
  const stopHost = onNativeEvent((message) => {
    if (message.type === 'link-failed') listener(message.url);
  });
  return () => {
    listeners.delete(listener);
    stopHost();
  };
}

/** Opens `url` in the default browser or mail program; false (and the address shown) when none opened it. */
export async function openLink(url: string): Promise<boolean> {
  const opened = await nativeApp.openExternal(url).then(
    (answer) => answer === true,
    () => false,
  );
  if (!opened) tellUnopened(url);
  return opened;
}

export interface LinkAddress {
  kind: 'web' | 'mail';
  // What the user copies: the mail address of a mail link, else the link itself.
  address: string;
}

export function linkAddress(url: string): LinkAddress {
  if (!/^mailto:/i.test(url)) return { kind: 'web', address: url };
  const recipients = url.slice('mailto:'.length).split(/[?#]/)[0] ?? '';
  try {
    return { kind: 'mail', address: decodeURIComponent(recipients) };
  } catch {
    return { kind: 'mail', address: recipients };
  }
}
