// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import {
  betaAnswerLabel,
  betaRefusalText,
  betaSourceTag,
  buildBetaApplication,
  isValidBetaEmail,
  missingAnswers,
  type BetaAnswers,
} from './beta';
import { BETA_CONFIG, BETA_COPY, type BetaConfig } from './beta_config';
import { BetaPage } from './BetaPage';
import { BetaTermsPage } from './BetaTermsPage';
import type { TurnstileRenderOptions } from './turnstile';

// Each page test clicks through a whole form; on a loaded machine that takes more than 5 s.
vi.setConfig({ testTimeout: 30000 });

describe('betaSourceTag', () => {
  it.each([
    ['?src=News Letter-2026!!', 'newsletter-2026'],
    ['?src=a_b.c-D', 'a_b.c-d'],
    ['?src=' + 'x'.repeat(50), 'x'.repeat(40)],
    ['?src=%E2%9C%93%20ok', 'ok'],
    ['?other=1', ''],
    ['', ''],
    [undefined, ''],
  ])('%s → %s', (search, tag) => {
    expect(betaSourceTag(search)).toBe(tag);
  });
});

describe('isValidBetaEmail', () => {
  it.each([
    ['a@mail.example.com', true],
    ['  a@mail.example.com  ', true],
    [`${'a'.repeat(64)}@example.com`, true],
    [`${'a'.repeat(65)}@example.com`, false],
    ['a@mail.example.c', false],
    ['a@mail.example.co', true],
    ['a@example.', false],
    ['a@example..', false],
    ['a b@example.com', false],
    ['a@b@example.com', false],
    [`a@${'b'.repeat(194)}.com`, true],
    [`a@${'b'.repeat(195)}.com`, false],
    ['', false],
  ])('%s → %s', (email, valid) => {
    expect(isValidBetaEmail(email)).toBe(valid);
  });
});

const COMPLETE: BetaAnswers = {
  phone: 'iphone',
  country: 'Netherlands',
  language: 'nl',
  ai_use: 'weekly',
  privacy: 4,
  feedback: true,
  call: false,
};
const ALL_CONSENTS = { contact: true, privacy: true, terms: true };
const termsOff: BetaConfig = { ...BETA_CONFIG, betaTerms: { live: false, version: '2026-10-17' } };

describe('missingAnswers', () => {
  it.each([
    ['complete, "No" counts as answered', 'a@b.co', COMPLETE, ALL_CONSENTS, BETA_CONFIG, []],
    ['bad e-mail', 'a@b.c', COMPLETE, ALL_CONSENTS, BETA_CONFIG, ['email']],
    ['blank text', 'a@b.co', { ...COMPLETE, country: '   ' }, ALL_CONSENTS, BETA_CONFIG, ['country']],
    ['empty optional multi', 'a@b.co', { ...COMPLETE, uses: [] }, ALL_CONSENTS, BETA_CONFIG, []],
    [
      'terms unchecked while live',
      'a@b.co',
      COMPLETE,
      { ...ALL_CONSENTS, terms: false },
      BETA_CONFIG,
      ['consent:terms'],
    ],
    ['terms not asked when not live', 'a@b.co', COMPLETE, { contact: true, privacy: true }, termsOff, []],
    [
      'nothing at all',
      '',
      {},
      {},
      BETA_CONFIG,
      [
        'email',
        'phone',
        'country',
        'language',
        'ai_use',
        'privacy',
        'feedback',
        'call',
        'consent:contact',
        'consent:privacy',
        'consent:terms',
      ],
    ],
  ])('%s', (_name, email, answers, consents, cfg, missing) => {
    expect(missingAnswers(email, answers, consents, cfg)).toEqual(missing);
  });
});

describe('buildBetaApplication', () => {
  it('trims, leaves out unanswered questions and sends only shown consents', () => {
    const body = buildBetaApplication(
      {
        email: ' a@b.co ',
        answers: { ...COMPLETE, country: ' NL ', assistants: [], uses: ['writing', 'everyday'] },
        consents: ALL_CONSENTS,
        src: 'x',
        token: '',
      },
      termsOff,
    );
    expect(body).toEqual({
      email: 'a@b.co',
      answers: { ...COMPLETE, country: 'NL', uses: ['writing', 'everyday'] },
      consents: { contact: true, privacy: true },
      src: 'x',
    });
  });
});

describe('texts', () => {
  it.each([
    [400, undefined, BETA_COPY.missing],
    [429, undefined, BETA_COPY.busy],
    [500, undefined, BETA_COPY.failed],
    [403, 'Human check failed', BETA_COPY.human],
    [400, 'HUMAN required', BETA_COPY.human],
    [403, 'Closed', BETA_COPY.failed],
    [400, 42, BETA_COPY.missing],
  ])('%s %s', (status, detail, text) => {
    expect(betaRefusalText(status, detail)).toBe(text);
  });

  it.each([
    ['phone', 'iphone', 'iPhone'],
    ['uses', ['writing', 'health'], 'Writing (emails, messages, work), Health'],
    ['call', false, 'No'],
    ['privacy', 3, '3'],
    ['phone', 'nokia', 'nokia'],
    ['phone', undefined, ''],
  ])('betaAnswerLabel %s %j', (id, value, label) => {
    expect(betaAnswerLabel(id, value)).toBe(label);
  });
});

// The page against a fake service and a fake widget.
interface Sent {
  url: string;
  body: unknown;
}
let sent: Sent[];
let reply: () => Response;
let bridge: FakeBridge;
let view: Mounted | undefined;
let widget: { options?: TurnstileRenderOptions; removed: string[] };

beforeEach(() => {
  bridge = installFakeBridge({}, { serviceBase: 'https://api.test', siteBase: 'https://site.test' });
  sent = [];
  reply = () => new Response('{}', { status: 200 });
  widget = { removed: [] };
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    if (String(url).endsWith('/v1/session')) return new Response('{"turnstile_site_key":"sk-1"}');
    sent.push({ url: String(url), body: JSON.parse(String(init?.body)) });
    return reply();
  });
  vi.stubGlobal('turnstile', {
    render: (_el: HTMLElement, options: TurnstileRenderOptions) => {
      widget.options = options;
      return 'w-1';
    },
    remove: (id: string) => widget.removed.push(id),
  });
  vi.stubGlobal('scrollTo', () => undefined);
  history.replaceState({}, '', '/beta?src=News Letter-2026!!');
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
  bridge.uninstall();
});

async function fillForm(page: Mounted) {
  const q = (selector: string) => page.container.querySelector(selector);
  await page.type(q('input[type=email]'), '  a+b@example.com ');
  await page.click(q('[data-q=phone] input[value=android]'));
  await page.type(q('[data-q=country] input'), ' Norway ');
  await page.click(q('[data-q=language] input[value=nb]'));
  await page.click(q('[data-q=ai_use] input[value=daily]'));
  await page.click(q('[data-q=uses] input[value=travel]'));
  await page.click(q('[data-q=uses] input[value=advice]'));
  await page.click(q('[data-q=privacy] input[value="5"]'));
  await page.click(q('[data-q=feedback] input[value=true]'));
  await page.click(q('[data-q=call] input[value=false]'));
  for (const id of ['contact', 'privacy', 'terms']) await page.click(q(`[data-consent=${id}] input`));
}

const submit = async (page: Mounted) => {
  await page.click(page.button(BETA_COPY.submit));
  await page.settle();
};
const errorLine = (page: Mounted) => page.container.querySelector('.beta-error')?.textContent ?? '';

describe('BetaPage', () => {
  it('sends the typed answers with the token and the source tag, then thanks', async () => {
    view = await mountDom(<BetaPage />);
    await view.settle();
    expect(widget.options?.sitekey).toBe('sk-1');
    expect(widget.options?.theme).toBe('auto');
    await fillForm(view);
    await submit(view);
    expect(errorLine(view)).toBe(BETA_COPY.human);
    expect(sent).toEqual([]);
    await view.render(<BetaPage />);
    widget.options?.callback('tok-1');
    await view.settle();
    await submit(view);
    expect(sent).toEqual([
      {
        url: 'https://api.test/v1/beta/apply',
        body: {
          email: 'a+b@example.com',
          answers: {
            phone: 'android',
            country: 'Norway',
            language: 'nb',
            ai_use: 'daily',
            uses: ['travel', 'advice'],
            privacy: 5,
            feedback: true,
            call: false,
          },
          consents: { contact: true, privacy: true, terms: true },
          src: 'newsletter-2026',
          turnstile: 'tok-1',
        },
      },
    ]);
    expect(view.container.querySelector('h1')?.textContent).toBe(BETA_COPY.thanksTitle);
    expect(widget.removed).toEqual(['w-1']);
  });

  // The widget answers outside the page's own events; a click that lands before the page has
  // drawn that answer still sends with it.
  it('a send right after the human check answers carries its token', async () => {
    view = await mountDom(<BetaPage />);
    await view.settle();
    await fillForm(view);
    widget.options?.callback('tok-2');
    await submit(view);
    expect(errorLine(view)).toBe('');
    expect(sent.map((s) => (s.body as { turnstile?: string }).turnstile)).toEqual(['tok-2']);
  });

  it('an expired token is asked for again and nothing is sent', async () => {
    view = await mountDom(<BetaPage siteKeyOverride="sk-2" />);
    await view.settle();
    await fillForm(view);
    widget.options?.callback('tok-1');
    widget.options?.['expired-callback']();
    await view.settle();
    await submit(view);
    expect(errorLine(view)).toBe(BETA_COPY.human);
    expect(sent).toEqual([]);
  });

  it.each([
    ['400', () => new Response('{"detail":"bad"}', { status: 400 }), BETA_COPY.missing],
    ['429', () => new Response('{}', { status: 429 }), BETA_COPY.busy],
    ['403 human', () => new Response('{"detail":"Human check failed"}', { status: 403 }), BETA_COPY.human],
    ['500 HTML', () => new Response('<html>oops</html>', { status: 500 }), BETA_COPY.failed],
    [
      'no answer',
      () => {
        throw new TypeError('offline');
      },
      BETA_COPY.failed,
    ],
  ])('a refusal (%s) shows its text and keeps what was typed', async (_name, answer, text) => {
    reply = answer;
    view = await mountDom(<BetaPage siteKeyOverride="" />);
    await fillForm(view);
    await submit(view);
    expect(errorLine(view)).toBe(text);
    expect(sent).toHaveLength(1);
    expect((view.container.querySelector('input[type=email]') as HTMLInputElement).value).toBe('a+b@example.com');
    expect((view.container.querySelector('[data-q=country] input') as HTMLInputElement).value).toBe(' Norway ');
    expect(view.button(BETA_COPY.submit).disabled).toBe(false);
  });

  it('a missing answer flags its field and sends nothing', async () => {
    view = await mountDom(<BetaPage siteKeyOverride="" />);
    await fillForm(view);
    await view.click(view.container.querySelector('[data-consent=terms] input'));
    await submit(view);
    expect(errorLine(view)).toBe(BETA_COPY.missing);
    expect(view.container.querySelector('[data-consent=terms]')?.classList.contains('beta-flagged')).toBe(true);
    expect(view.container.querySelectorAll('.beta-flagged')).toHaveLength(1);
    expect(sent).toEqual([]);
  });
});

describe('loadTurnstile', () => {
  // The load is once per page: each case is a new page, with the module loaded afresh.
  async function freshPage() {
    vi.resetModules();
    return (await import('./turnstile')).loadTurnstile;
  }

  it('a second page reuses the script element already in the document', async () => {
    const loadTurnstile = await freshPage();
    vi.stubGlobal('turnstile', undefined);
    const existing = document.createElement('script');
    existing.setAttribute('data-orvane-turnstile', '1');
    document.head.append(existing);
    const first = loadTurnstile();
    const second = loadTurnstile();
    expect(second).toBe(first);
    expect(document.querySelectorAll('script[data-orvane-turnstile]')).toHaveLength(1);
    existing.dispatchEvent(new Event('error'));
    await expect(first).rejects.toThrow('turnstile');
    existing.remove();
  });

  it('adds one asynchronous script with explicit rendering', async () => {
    const loadTurnstile = await freshPage();
    vi.stubGlobal('turnstile', undefined);
    void loadTurnstile().catch(() => undefined);
    const script = document.querySelector<HTMLScriptElement>('script[data-orvane-turnstile="1"]');
    expect(script?.async).toBe(true);
    expect(new URL(script?.src ?? 'x:').searchParams.get('render')).toBe('explicit');
    script?.remove();
  });
});

describe('BetaTermsPage', () => {
  it.each([
    [BETA_CONFIG, 'Orvane Beta Terms', 'Version 2026-10-17'],
    [termsOff, 'Not available yet', 'This page is not published.'],
  ])('live %#', async (cfg, title, line) => {
    view = await mountDom(<BetaTermsPage cfg={cfg} />);
    expect(view.container.querySelector('h1')?.textContent).toBe(title);
    expect(view.text()).toContain(line);
  });
});
