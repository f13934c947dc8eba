// The application chunk: its module start sets the language before anything renders.
import { useEffect, useState } from 'react';
import { applyLanguageSetting, readLanguageSetting } from '../i18n';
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

  // The legal, support, early-access, operator and beta pages are served by the public web
  // site (navigateTo opens them in the browser); every route of the window is the host.
  return <AppHost />;
}
