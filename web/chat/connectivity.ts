// Whether the service can be reached, from probes of "/health". The state only turns
// "offline" when the browser says so or the probes have failed for a while, so a slow start
// is not reported as lost.
import { translate } from '../i18n/index';
import type { ScreenEnv, TimerHandle } from './screen_env';

export type Connectivity = 'checking' | 'online' | 'offline';

export const PROBE_TIMEOUT_MS = 4_000;
const FIRST_PROBE_MS = 250;
const ONLINE_PROBE_MS = 15_000;
const FAILED_PROBE_MS = 5_000;
const WAKE_PROBE_MS = 100;
const OFFLINE_AFTER_MS = 10_000;
const FLASH_MS = 2_200;

export type Probe = (signal: AbortSignal) => Promise<boolean>;

export function healthProbe(apiBase: string, fetchImpl: (url: string, init: RequestInit) => Promise<Response>): Probe {
  return async (signal) => {
    try {
      const response = await fetchImpl(`${apiBase}/health`, {
        headers: { accept: 'application/json' },
        cache: 'no-store',
        signal,
      });
      return response.ok;
    } catch {
      return false;
    }
  };
}

export class ConnectivityMonitor {
  connectivity: Connectivity = 'checking';
  notice: string | undefined;
  private readonly startedAt: number;
  private next: TimerHandle | undefined;
  private flash: TimerHandle | undefined;
  private stopWake: (() => void) | undefined;
  private stopped = false;

  constructor(
    private readonly env: ScreenEnv,
    private readonly probe: Probe,
    private readonly onChange: () => void,
  ) {
    this.startedAt = env.now();
  }

  start(): void {
    this.stopped = false;
    this.stopWake = this.env.onWake(() => this.schedule(WAKE_PROBE_MS));
    this.schedule(FIRST_PROBE_MS);
  }

  stop(): void {
    this.stopped = true;
    this.next?.cancel();
    this.flash?.cancel();
    this.stopWake?.();
  }

  // True when sending must wait: the note flashes and a probe comes soon.
  blockSend(): boolean {
    if (this.connectivity !== 'offline') return false;
    this.flashNote(translate('offline.send'));
    this.schedule(WAKE_PROBE_MS);
    return true;
  }

  private schedule(ms: number): void {
    if (this.stopped) return;
    this.next?.cancel();
    this.next = this.env.after(ms, () => void this.run());
  }

  private async run(): Promise<void> {
    // Probes wait for the page to be seen; becoming visible brings the next one forward.
    if (!this.env.visible()) return;
    const controller = new AbortController();
    const timer = this.env.after(PROBE_TIMEOUT_MS, () => controller.abort());
    const ok = await this.probe(controller.signal).catch(() => false);
    timer.cancel();
    if (this.stopped) return;
    const was = this.connectivity;
    if (ok) {
      this.connectivity = 'online';
      if (was === 'offline') this.flashNote(translate('offline.back'));
      this.schedule(ONLINE_PROBE_MS);
    } else {
      if (!this.env.browserOnline() || this.env.now() - this.startedAt >= OFFLINE_AFTER_MS) {
        this.connectivity = 'offline';
        if (was !== 'offline') this.notice = translate('offline.lost');
      }
      this.schedule(FAILED_PROBE_MS);
    }
    this.onChange();
  }

  private flashNote(text: string): void {
    this.notice = text;
    this.flash?.cancel();
    this.flash = this.env.after(FLASH_MS, () => {
      if (this.notice === text) this.notice = undefined;
      this.onChange();
    });
    this.onChange();
  }
}
