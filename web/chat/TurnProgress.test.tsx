// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { progressNote } from './context';
import { TurnProgress } from './TurnProgress';

let view: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const line = () => view!.container.querySelector('[data-role="progress"]')?.textContent ?? null;

describe('the phase line', () => {
  it.each([
    ['nothing in the first 250 ms of the turn', 200, 'searching', undefined, null],
    [
      'the phase with the service’s caption',
      3000,
      'searching',
      'Looking up ferry times',
      'ResearchingLooking up ferry times',
    ],
    ['the second line after 8 s in one phase', 9000, 'forming', undefined, 'Forming responseWriting it up.'],
    ['the device’s own note from the catalogue', 1000, 'thinking', progressNote, 'Thinkingcompressing context...'],
  ] as const)('%s', async (_case, at, phase, caption, shown) => {
    view = await mountDom(
      <TurnProgress
        busy
        streaming={false}
        progress={{ phase, caption, since: 0, startedAt: 0 }}
        pictureWait={undefined}
        announcement={undefined}
        now={() => at}
        onCancelPicture={() => undefined}
      />,
    );
    expect(line()).toBe(shown);
  });

  it('gives way to the streamed text', async () => {
    view = await mountDom(
      <TurnProgress
        busy
        streaming
        progress={{ phase: 'forming', caption: undefined, since: 0, startedAt: 0 }}
        pictureWait={undefined}
        announcement={undefined}
        now={() => 5000}
        onCancelPicture={() => undefined}
      />,
    );
    expect(line()).toBeNull();
  });
});

describe('the picture wait', () => {
  it.each([
    ['make', 5_000, 'Making your picture…', false, ''],
    [
      'edit',
      65_000,
      'Still working. An edit can take a minute or two.',
      '1:05',
      'Still working on your picture. 1 minute so far.',
    ],
    [
      'combine',
      250_000,
      'This one is taking longer than usual. You can keep waiting or cancel.',
      '4:10',
      'Still working on your picture. 4 minutes so far.',
    ],
  ] as const)('a %s picture after %i ms', async (kind, at, text, clock, said) => {
    const cancel = vi.fn();
    view = await mountDom(
      <TurnProgress
        busy
        streaming={false}
        progress={{ phase: 'thinking', caption: undefined, since: 0, startedAt: 0 }}
        pictureWait={{ kind, since: 0 }}
        announcement={undefined}
        now={() => at}
        onCancelPicture={cancel}
      />,
    );
    const wait = view.container.querySelector('[data-role="picture-wait"]')!;
    expect(wait.querySelector('.thread-phase-label')?.textContent).toBe(text);
    expect(wait.querySelector('.picture-wait-clock')?.textContent ?? false).toBe(clock);
    expect(wait.querySelector('[role="status"]')?.textContent).toBe(said);
    // The wait stands in for the phase line.
    expect(line()).toBeNull();
    await view.click(wait.querySelector('[aria-label="Stop waiting for this picture"]'));
    expect(cancel).toHaveBeenCalledTimes(1);
  });

  it('announces how it ended once the turn is over', async () => {
    view = await mountDom(
      <TurnProgress
        busy={false}
        streaming={false}
        progress={undefined}
        pictureWait={undefined}
        announcement="picture.wait.ready"
        now={() => 0}
        onCancelPicture={() => undefined}
      />,
    );
    expect(view.container.querySelector('[data-role="announcement"]')?.textContent).toBe('Your picture is ready.');
  });
});
