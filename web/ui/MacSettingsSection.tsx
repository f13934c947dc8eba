// Settings > About: the "This computer" card (the lock and its idle time) and the "Updates" card.
import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';
import { macTexts, type MacTexts } from '../i18n/index';
import { nativeApp, nativeVault, onNativeEvent, rejectionText, type Settings, type VaultStatus } from '../shell/bridge';
import { NATIVE_ERRORS } from '../shell/native_errors';
import type { ReadyUpdates } from '../updates/ready_update';
import { heardUpdateCheck } from '../updates/update_hooks';

export const LOCK_AFTER_CHOICES = [5, 15, 60, 0] as const;

/** The status line for an update check's state: none → up to date, ready → empty, else failed. */
export function updateCheckLine(state: unknown, texts: MacTexts): string {
  if (state === 'ready') return '';
  if (state === 'none') return texts.upToDate;
  return texts.updateFailed;
}

/**
 * `readyUpdate`: the row of a downloaded update, drawn by the updates unit when one waits;
 * `updates`: the application's ready update, which a check's answer changes.
 */
export function MacSettingsSection({ readyUpdate, updates }: { readyUpdate?: ReactNode; updates?: ReadyUpdates } = {}) {
  const texts = macTexts();
  const [vault, setVault] = useState<VaultStatus | null>(null);
  const [settings, setSettings] = useState<Settings | null>(null);
  const [version, setVersion] = useState('');
  const [busy, setBusy] = useState(false);
  const [line, setLine] = useState('');
  const [lockProblem, setLockProblem] = useState('');

  useEffect(() => {
    let mounted = true;
    nativeVault.status().then(
      (value) => mounted && setVault(value),
      () => undefined,
    );
    nativeApp.settings().then(
      (value) => mounted && setSettings(value),
      () => undefined,
    );
    nativeApp.info().then(
      (value) => mounted && setVersion(String(value?.version ?? '')),
      () => undefined,
    );
    const stop = onNativeEvent((message) => {
      if (message.type === 'update-checked') setLine(updateCheckLine(message.result.state, texts));
    });
    return () => {
      mounted = false;
      stop();
    };
  }, [texts]);

  if (!vault || !settings) return null;

  const patch = (change: Settings) => {
    nativeApp.setSettings(change).then(
      (next) => setSettings(next),
      () => undefined,
    );
  };

  const switchLock = async (on: boolean) => {
    setBusy(true);
    setLockProblem('');
    try {
      setVault(await nativeVault.setLock(on, on ? texts.lockOnReason : texts.lockOffReason));
    } catch (err) {
      // The switch is drawn from the stored state, so a refusal leaves it where it was; the
      // refusal is told beside the switch, not in the updates card's line.
      if (rejectionText(err) !== NATIVE_ERRORS.cancelled) setLockProblem(on ? texts.lockOnFailed : texts.unlockFailed);
    } finally {
      setBusy(false);
    }
  };

  const checkUpdates = async () => {
    setBusy(true);
    setLine('');
    try {
      const result = await nativeApp.checkUpdate();
      if (updates) heardUpdateCheck(updates, result);
      setLine(updateCheckLine(result?.state, texts));
    } catch {
      setLine(texts.updateFailed);
    } finally {
      setBusy(false);
    }
  };

  const lockAfter = Number(settings.lockAfterMinutes);
  return (
    <>
      <section className="set-section mac-settings">
        <h2 className="set-section-title">{texts.settingsTitle}</h2>
        <div className="set-card">
          <div className="set-row">
            <div className="set-row-text">
              <label className="set-label" htmlFor="mac-lock-switch">
                {texts.lockLabel}
              </label>
              <p className="set-hint">{texts.lockHint}</p>
              {vault.secureEnclave ? null : <p className="set-hint">{texts.lockNoEnclave}</p>}
              {lockProblem ? (
                <p className="set-hint error" role="alert">
                  {lockProblem}
                </p>
              ) : null}
            </div>
            <input
              id="mac-lock-switch"
              type="checkbox"
              role="switch"
              checked={vault.lockEnabled}
              disabled={busy}
              onChange={(event) => void switchLock(event.target.checked)}
            />
          </div>
          {vault.lockEnabled ? (
            <div className="set-row">
              <label className="set-label" htmlFor="mac-lock-after">
                {texts.lockAfter}
              </label>
              <select
                id="mac-lock-after"
                value={(LOCK_AFTER_CHOICES as readonly number[]).includes(lockAfter) ? String(lockAfter) : ''}
                onChange={(event) => patch({ lockAfterMinutes: Number(event.target.value) })}
              >
                {(LOCK_AFTER_CHOICES as readonly number[]).includes(lockAfter) ? null : <option value="" disabled />}
                {LOCK_AFTER_CHOICES.map((minutes) => (
                  <option key={minutes} value={String(minutes)}>
                    {texts.lockAfterOptions[minutes]}
                  </option>
                ))}
              </select>
            </div>
          ) : null}
        </div>
      </section>
      <section className="set-section mac-settings">
        <h2 className="set-section-title">{texts.updates}</h2>
        <div className="set-card">
          {readyUpdate}
          <div className="set-row">
            <div className="set-row-text">
              <label className="set-label" htmlFor="mac-beta-switch">
                {texts.beta}
              </label>
              <p className="set-hint">{texts.version(version)}</p>
            </div>
            <input
              id="mac-beta-switch"
              type="checkbox"
              role="switch"
              checked={settings.channel === 'beta'}
              onChange={(event) => patch({ channel: event.target.checked ? 'beta' : 'stable' })}
            />
          </div>
          <div className="set-row">
            <div className="set-row-text">
              <label className="set-label" htmlFor="mac-install-on-quit">
                {texts.installOnQuit}
              </label>
              <p className="set-hint">{texts.installOnQuitHint}</p>
            </div>
            <input
              id="mac-install-on-quit"
              type="checkbox"
              role="switch"
              checked={settings.installOnQuit !== false}
              onChange={(event) => patch({ installOnQuit: event.target.checked })}
            />
          </div>
          <div className="set-row">
            <p className="set-hint" role="status">
              {line}
            </p>
            <button type="button" className="set-redeem" disabled={busy} onClick={() => void checkUpdates()}>
              {texts.checkUpdates}
            </button>
          </div>
        </div>
      </section>
    </>
  );
}
