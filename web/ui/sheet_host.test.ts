import { describe, expect, it } from 'vitest';
import { SheetHost } from './sheet_host';

describe('the sheets over the chat screen', () => {
  it.each([
    [
      'open in the order asked, the last on top',
      [
        ['show', 'month'],
        ['show', 'explainer'],
      ],
      ['month', 'explainer'],
    ],
    [
      'one asked again stays where it is',
      [
        ['show', 'month'],
        ['show', 'explainer'],
        ['show', 'month'],
      ],
      ['month', 'explainer'],
    ],
    [
      'closing one leaves the others',
      [
        ['show', 'month'],
        ['show', 'explainer'],
        ['close', 'month'],
      ],
      ['explainer'],
    ],
    [
      'closing one not open changes nothing',
      [
        ['show', 'month'],
        ['close', 'log-off'],
      ],
      ['month'],
    ],
  ] as const)('%s', (_name, steps, open) => {
    const host = new SheetHost();
    for (const [step, name] of steps) host[step](name);
    expect(host.snapshot()).toEqual(open);
  });

  it('tells its listeners of each change only, and closes all when the screen goes', () => {
    const host = new SheetHost();
    let heard = 0;
    host.subscribe(() => (heard += 1));
    host.show('month');
    const shown = host.snapshot();
    host.close('other');
    expect(host.snapshot()).toBe(shown);
    host.closeAll();
    expect([heard, host.snapshot()]).toEqual([2, []]);
  });
});
