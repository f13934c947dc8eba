import { afterEach, describe, expect, it, vi } from 'vitest';
import { OPERATOR, PLACEHOLDER_OPERATOR, rightsNotice } from './config';

describe('operator build settings', () => {
  afterEach(() => vi.unstubAllEnvs());

  it('a build without settings shows the marked placeholders, never an invented operator', () => {
    expect(OPERATOR).toEqual(PLACEHOLDER_OPERATOR);
    expect(OPERATOR.name).toContain('not set');
    expect(OPERATOR.address).toContain('not set');
  });

  it.each([
    ['', '© 2027 Orvane (operator name not set). All rights reserved.'],
    ['   ', '© 2027 Orvane (operator name not set). All rights reserved.'],
    ['© {year} Example Ltd. Some rights reserved.', '© 2027 Example Ltd. Some rights reserved.'],
    ['Example Ltd {year}–{year}', 'Example Ltd 2027–2027'],
  ])('rights setting %j reads %j', (setting, notice) => {
    vi.stubEnv('VITE_ORVANE_OPERATOR_RIGHTS', setting);
    expect(rightsNotice(2027)).toBe(notice);
  });
});
