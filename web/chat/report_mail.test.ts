import { describe, expect, it } from 'vitest';
import { reportBody, reportMailUrl } from './report_mail';

const now = new Date(Date.UTC(2026, 2, 1, 9, 5));

describe('the problem report', () => {
  it.each([
    ['a reply reference', '0a1b2c3d', 'Reference: 0a1b2c3d'],
    ['upper-case digits', '0A1B2C3D', null],
    ['nine digits', '0a1b2c3d4', null],
    ['a reference with a line of chat after it', '0a1b2c3d\r\nMy card is 4111 1111 1111 1111', null],
    ['words from the chat', 'my password', null],
    ['nothing', undefined, null],
  ])('carries %s only when it is 8 lower-case hexadecimal digits', (_name, reference, line) => {
    const lines = reportBody('reply', reference, 'web-1.2.3', now).split('\r\n');
    const last = lines[lines.length - 1];
    if (line) expect(last).toBe(line);
    else expect(last).toBe('Time: 2026-03-01 09:05 UTC');
    expect(lines.filter((l) => l.startsWith('Reference:'))).toHaveLength(line ? 1 : 0);
  });

  it('keeps only the characters of a build id, and encodes subject and body', () => {
    const url = reportMailUrl('picture', undefined, { buildId: 'web 1.2\n<b>', now, address: 'help@example.com' });
    expect(url.startsWith('mailto:help@example.com?subject=Orvane%3A%20problem%20with%20a%20picture&body=')).toBe(true);
    const body = decodeURIComponent(url.slice(url.indexOf('&body=') + 6));
    expect(body).toContain('App: web1.2b\r\n');
    expect(body).toContain('About: a picture');
  });
});
