// The entry script. Order matters: the fetch wrapper goes in before any module can fetch, and
// the address is normalised before the router reads it. The application itself is built when
// its chunk loads (EntryRoot).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installAuthenticatedFetch } from '../shell/authenticated_fetch';
import { prepareWebNameFinderEarly, webNameFinderReady, webNameModelSteps } from '../kloak';
import { afterPaintWhenIdle } from '../shell/after_paint';
import { START_FAILED_TEXT } from '../shell/boot_texts';
import { isDesktopBuild, SITE_WWW_BASE } from '../shell/config';
import { entryPages, EntryRoot } from './EntryRoot';
import { reloaderLettingNavigationsFinish } from '../shell/chunk_reload';
import { setViewportVars } from '../shell/viewport';
import { createSignedOutChannel } from '../shell/signed_in';

// The wrapper exists before the application does, so what it hears reaches the application
// through this channel, handed to both.
const signedOut = createSignedOutChannel();
installAuthenticatedFetch(signedOut.notify);

// The desktop window starts in the application; the public web site shows its landing page at "/".
if (isDesktopBuild && (location.pathname === '/' || location.pathname === '/index.html'))
  history.replaceState({}, '', '/app');

setViewportVars();

// Whether the on-device name model runs in this web view, for the end-to-end checks to ask.
Object.defineProperty(globalThis, '__ORVANE_NAME_FINDER_READY__', { value: webNameFinderReady });
// When each step of the model's load began and ended, for the benches.
Object.defineProperty(globalThis, '__ORVANE_NAME_MODEL_STEPS__', { value: webNameModelSteps });

const pages = entryPages(
  reloaderLettingNavigationsFinish({
    addEventListener: (type, listener) => globalThis.addEventListener(type, listener),
    setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
    now: () => Date.now(),
    reload: () => globalThis.location.reload(),
  }),
  signedOut,
);

const root = document.getElementById('root');
if (!root) throw new Error('root missing');
try {
  createRoot(root).render(
    <StrictMode>
      <EntryRoot pages={pages} />
    </StrictMode>,
  );
} catch (err) {
  root.textContent = `${START_FAILED_TEXT}${SITE_WWW_BASE}`;
  console.error(err);
}

// The name model and its runtime are public assets: in the window their worker begins loading
// them once the first frame is drawn, before the start knows whether the device is signed in,
// so a Kloak send soon after the chat screen is up finds the model (nearly) loaded. Only the
// worker starts on this thread; the sign-in screen ends it.
if (isDesktopBuild) afterPaintWhenIdle(prepareWebNameFinderEarly);
