// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBusyCounter } from '../shell/busy';
import { useWebVersionOffer } from './web_version_offer';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let live: string | null;
let reads: number;
const readLive = async () => {
  reads += 1;
  return live;
};
let offer: ReturnType<typeof useWebVersionOffer>;
const busy = createBusyCounter();

function Probe({ idle }: { idle: boolean }) {
  offer = useWebVersionOffer(idle, readLive, busy);
  return null;
}

let root: Root;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(1_000_000_000);
  live = 'mac-1.0.8-099f4791';
  reads = 0;
  root = createRoot(document.createElement('div'));
});
afterEach(async () => {
  await act(async () => root.unmount());
  vi.useRealTimers();
});

const focus = () => act(async () => void window.dispatchEvent(new Event('focus')));

describe('web version offer', () => {
  it('never offers the build it runs; offers another at the next due focus; later snoozes it', async () => {
    await act(async () => root.render(<Probe idle />));
    await focus();
    expect(reads).toBe(1);
    expect(offer.offered).toBe(false);

    live = 'mac-1.0.9-aaaa';
    await focus();
    expect(reads).toBe(1); // checked less than 5 minutes ago
    vi.setSystemTime(1_000_000_000 + 300_000);
    await focus();
    expect(offer.offered).toBe(true);

    await act(async () => offer.later());
    expect(offer.offered).toBe(false);
    vi.setSystemTime(1_000_000_000 + 900_000);
    await focus();
    expect(offer.offered).toBe(false); // snoozed for an hour
    vi.setSystemTime(1_000_000_000 + 300_000 + 3_600_000);
    await focus();
    expect(offer.offered).toBe(true);
  });

  it('is hidden and holds the busy counter while not idle', async () => {
    live = 'mac-1.0.9-aaaa';
    await act(async () => root.render(<Probe idle={false} />));
    await focus();
    expect(offer.offered).toBe(false);
    let free = false;
    void busy.whenNotBusy().then(() => (free = true));
    await act(async () => undefined);
    expect(free).toBe(false);
    await act(async () => root.render(<Probe idle />));
    expect(free).toBe(true);
    expect(offer.offered).toBe(true);
  });
});
