// The human-verification widget's script, loaded once per page at run time.
export interface TurnstileRenderOptions {
  sitekey: string;
  theme: 'auto';
  callback: (token: string) => void;
  'expired-callback': () => void;
  'error-callback': () => void;
}

export interface TurnstileApi {
  render(container: HTMLElement, options: TurnstileRenderOptions): string | undefined;
  remove(id: string): void;
}

const DEFAULT_SCRIPT = 'https://challenges.cloudflare.com/turnstile/v0/api.js';

/** The provider's script address (a build setting), asking for explicit rendering. */
export function turnstileScriptUrl(): string {
  const env = (import.meta as { env?: Record<string, unknown> }).env;
  const value = env?.VITE_ORVANE_TURNSTILE_SCRIPT;
  const base = typeof value === 'string' && value.trim() ? value.trim() : DEFAULT_SCRIPT;
  const url = new URL(base);
  url.searchParams.set('render', 'explicit');
  return url.toString();
}

export function turnstileApi(): TurnstileApi | undefined {
  return (globalThis as { turnstile?: TurnstileApi }).turnstile;
}

let scriptLoadCache: Promise<void> | undefined;

function waitFor(script: HTMLScriptElement): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    script.addEventListener('load', () => (turnstileApi() ? resolve() : reject(new Error('turnstile'))), {
      once: true,
    });
    script.addEventListener('error', () => reject(new Error('turnstile')), { once: true });
  });
}

/** Settles when the widget's script is ready. A failure stays failed until the page reloads. */
export function loadTurnstile(): Promise<void> {
  if (turnstileApi()) return Promise.resolve();
  if (scriptLoadCache) return scriptLoadCache;
  const present = document.querySelector<HTMLScriptElement>('script[data-orvane-turnstile]');
  if (present) {
    scriptLoadCache = waitFor(present);
  } else {
    const script = document.createElement('script');
    script.async = true;
    script.setAttribute('data-orvane-turnstile', '1');
    script.src = turnstileScriptUrl();
    scriptLoadCache = waitFor(script);
    document.head.appendChild(script);
  }
  scriptLoadCache.catch(() => undefined);
  return scriptLoadCache;
}
