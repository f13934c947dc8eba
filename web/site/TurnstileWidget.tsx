// The human-verification widget: rendered while mounted, removed on leaving.
import { useEffect, useRef } from 'react';
import { loadTurnstile, turnstileApi } from './turnstile';

export function TurnstileWidget({ siteKey, onToken }: { siteKey: string; onToken: (token: string) => void }) {
  const container = useRef<HTMLDivElement>(null);
  const tokenSink = useRef(onToken);
  tokenSink.current = onToken;

  useEffect(() => {
    let mounted = true;
    let widgetId: string | undefined;
    const setToken = (token: string) => {
      if (mounted) tokenSink.current(token);
    };
    setToken('');
    loadTurnstile().then(
      () => {
        const api = turnstileApi();
        if (!mounted || !api || !container.current) return;
        try {
          widgetId =
            api.render(container.current, {
              sitekey: siteKey,
              theme: 'auto',
              callback: (token) => setToken(typeof token === 'string' ? token : ''),
              'expired-callback': () => setToken(''),
              'error-callback': () => setToken(''),
            }) ?? undefined;
        } catch {
          setToken('');
        }
      },
      () => setToken(''),
    );
    return () => {
      mounted = false;
      if (widgetId === undefined) return;
      try {
        turnstileApi()?.remove(widgetId);
      } catch {
        // The widget may already be gone with its script.
      }
    };
  }, [siteKey]);

  return <div className="login-turnstile" ref={container} />;
}
