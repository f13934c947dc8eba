import { lazy, Suspense, useEffect, useState } from 'react';
import { loadingText } from './boot_texts';
import { clearReloadFlag, reloadOnceOnChunkError } from './chunk_reload';
import { currentRoute, ENTRY_ROUTES } from './routes';

const reloadPage = () => globalThis.location.reload();

const App = lazy(() =>
  import('./App').then(
    (module) => {
      clearReloadFlag(globalThis.history);
      return { default: module.App };
    },
    (error: unknown) => reloadOnceOnChunkError(error, globalThis.history, reloadPage),
  ),
);

function Loading() {
  return (
    <div style={{ padding: 24 }} data-loading="">
      {loadingText()}
    </div>
  );
}

export function EntryRoot() {
  const [appMode, setAppMode] = useState(() => !ENTRY_ROUTES.includes(currentRoute()));
  const [route, setRoute] = useState(currentRoute);

  useEffect(() => {
    if (appMode) return undefined;
    const reread = () => {
      const next = currentRoute();
      if (ENTRY_ROUTES.includes(next)) setRoute(next);
      else setAppMode(true);
    };
    globalThis.addEventListener('popstate', reread);
    globalThis.addEventListener('hashchange', reread);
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
  // The landing and beta pages belong to the public web site's build; the desktop entry
  // has turned "/" into "/app" before this renders.
  return <div className="entry-page" data-route={route} />;
}
