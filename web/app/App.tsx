// The application chunk: the entry sets the language and appearance (applyStartSettings) before
// anything of it renders.
import { lazy, Suspense, useEffect, useState } from 'react';
import { applyLanguageSetting, followLanguageInDocument, readLanguageSetting } from '../i18n';
import { EarlyAccessPage } from '../site/EarlyAccessPage';
import { LegalScreen, SupportPage } from '../site/LegalScreen';
import { isLegalDocumentId } from '../site/legal_documents';
import { AppHost } from './AppHost';
import type { Application } from './application';
import { loadingText } from '../shell/boot_texts';
import { currentRoute, isOpsRoute } from '../shell/routes';
import { isSignedIn } from '../shell/signed_in';
import { applyAppearance, readAppearance } from '../ui/appearance';
import { pageLocalStorage } from '../store/page_storage';
import '../ui/app.css';

// Read before the application is built; a page that refuses its storage starts with the
// system's language and appearance.
export function applyStartSettings(storage: Storage | undefined = pageLocalStorage()): void {
  applyLanguageSetting(readLanguageSetting(storage), { development: false, platform: 'mac' });
  // Held for the page's life: every later switch names its language too.
  followLanguageInDocument(document.documentElement);
  applyAppearance(readAppearance(storage));
}

const BetaPage = lazy(() => import('../site/BetaPage'));
const BetaTermsPage = lazy(() => import('../site/BetaTermsPage'));
const OpsConsole = lazy(() => import('../ops/OpsConsole'));

function PageChunk({ children }: { children: React.ReactNode }) {
  return <Suspense fallback={<div style={{ padding: 24 }}>{loadingText()}</div>}>{children}</Suspense>;
}

function initialRoute(): string {
  const route = currentRoute();
  return route === '/' && isSignedIn() ? '/app' : route;
}

export { createApplication, pagePlatform } from './application';
export { resolveFontsAhead } from '../ui/fonts_ahead';

export function App({ application }: { application: Application }) {
  const [route, setRoute] = useState(initialRoute);

  useEffect(() => {
    const reread = () => setRoute(currentRoute());
    globalThis.addEventListener('hashchange', reread);
    globalThis.addEventListener('popstate', reread);
    // A move made between the first render and this subscription would be lost otherwise.
    reread();
    return () => {
      globalThis.removeEventListener('hashchange', reread);
      globalThis.removeEventListener('popstate', reread);
    };
  }, []);

  useEffect(() => {
    if (route === '/app' && currentRoute() === '/' && isSignedIn()) globalThis.history.replaceState({}, '', '/app');
  }, [route]);

  // In-app links to these pages open the public site in the browser (navigateTo); a window
  // loaded on one of their paths shows the application's own copy.
  const page = route.slice(1);
  if (isLegalDocumentId(page)) return <LegalScreen id={page} />;
  if (route === '/support') return <SupportPage />;
  if (route === '/access') return <EarlyAccessPage />;
  if (isOpsRoute(route)) return <PageChunk>{<OpsConsole path={route} />}</PageChunk>;
  if (route === '/beta') return <PageChunk>{<BetaPage />}</PageChunk>;
  if (route === '/beta-terms') return <PageChunk>{<BetaTermsPage />}</PageChunk>;
  return <AppHost application={application} />;
}
