// The application chunk: its module start sets the language before anything renders.
import { useEffect, useState } from 'react';
import { applyLanguageSetting, readLanguageSetting } from '../i18n';
import { EarlyAccessPage } from '../site/EarlyAccessPage';
import { LegalScreen, SupportPage } from '../site/LegalScreen';
import { isLegalDocumentId } from '../site/legal_documents';
import { AppHost } from './AppHost';
import { currentRoute } from './routes';
import { isSignedIn } from './signed_in';
import { applyAppearance, readAppearance } from '../ui/appearance';
import '../ui/app.css';

applyLanguageSetting(readLanguageSetting(), { development: false, platform: 'mac' });
applyAppearance(readAppearance());

function initialRoute(): string {
  const route = currentRoute();
  return route === '/' && isSignedIn() ? '/app' : route;
}

export function App() {
  const [route, setRoute] = useState(initialRoute);

  useEffect(() => {
    const reread = () => setRoute(currentRoute());
    globalThis.addEventListener('hashchange', reread);
    globalThis.addEventListener('popstate', reread);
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
  return <AppHost />;
}
