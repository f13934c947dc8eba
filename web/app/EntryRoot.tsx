import { lazy, Suspense, useEffect, useState, type ComponentType } from 'react';
import { LandingPage } from '../site/LandingPage';
import { loadingText } from '../shell/boot_texts';
import { clearReloadFlag, reloadOnceOnChunkError, type Reloader } from '../shell/chunk_reload';
import { isDesktopBuild } from '../shell/config';
import { currentRoute, ENTRY_ROUTES } from '../shell/routes';
import type { SignedOutChannel } from '../shell/signed_in';

/** The pages the entry loads as chunks of their own. */
export interface EntryPages {
  App: ComponentType;
  BetaPage: ComponentType;
  BetaTermsPage: ComponentType;
}

// Made once by the entry script. A chunk that fails to load reloads the page once. The
// application is built when its chunk has loaded, before its first render, and handed to its root.
export function entryPages(reloadPage: Reloader, signedOut: Pick<SignedOutChannel, 'subscribe'>): EntryPages {
  return {
    App: lazy(() =>
      import('./App').then(
        (module) => {
          clearReloadFlag(globalThis.history);
          module.applyStartSettings();
          // Begun before the start screen, so the chat screen after it finds its fonts looked up.
          void module.resolveFontsAhead(document);
          const application = module.createApplication(module.pagePlatform(signedOut));
          return { default: () => <module.App application={application} /> };
        },
        (error: unknown) => reloadOnceOnChunkError(error, globalThis.history, reloadPage),
      ),
    ),
    BetaPage: lazy(() =>
      import('../site/BetaPage').catch((error: unknown) =>
        reloadOnceOnChunkError(error, globalThis.history, reloadPage),
      ),
    ),
    BetaTermsPage: lazy(() =>
      import('../site/BetaTermsPage').catch((error: unknown) =>
        reloadOnceOnChunkError(error, globalThis.history, reloadPage),
      ),
    ),
  };
}

// The desktop window never shows the landing page: "/" there is the application, whether it is
// reached by an unknown path, the wordmark or "Back to Orvane".
function servedByEntry(route: string): boolean {
  return ENTRY_ROUTES.includes(route) && !(isDesktopBuild && route === '/');
}

function Loading() {
  return (
    <div style={{ padding: 24 }} data-loading="">
      {loadingText()}
    </div>
  );
}

export function EntryRoot({ pages }: { pages: EntryPages }) {
  const { App, BetaPage, BetaTermsPage } = pages;
  const [appMode, setAppMode] = useState(() => !servedByEntry(currentRoute()));
  const [route, setRoute] = useState(currentRoute);

  useEffect(() => {
    if (appMode) return undefined;
    const reread = () => {
      const next = currentRoute();
      if (servedByEntry(next)) setRoute(next);
      else setAppMode(true);
    };
    globalThis.addEventListener('popstate', reread);
    globalThis.addEventListener('hashchange', reread);
    // A move made between the first render and this subscription would be lost otherwise.
    reread();
    return () => {
      globalThis.removeEventListener('popstate', reread);
      globalThis.removeEventListener('hashchange', reread);
    };
  }, [appMode]);

  if (appMode) {
    return (
      <Suspense fallback={<Loading />}>
        <App />
      </Suspense>
    );
  }
  if (route === '/') return <LandingPage />;
  return <Suspense fallback={<Loading />}>{route === '/beta' ? <BetaPage /> : <BetaTermsPage />}</Suspense>;
}
