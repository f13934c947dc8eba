// The page's view of updates: the ready update (from the host's status and its messages) and
// the installer the banner, the must-update screen and the settings row share.
import { useCallback, useEffect, useState } from 'react';
import { macTexts, translate } from '../i18n';
import { NATIVE_ERRORS, nativeApp, onNativeEvent, openLink, rejectionText, siteBase } from '../shell';
import { packageAddress, type ReadyUpdate, type ReadyUpdates } from './ready_update';

/** What a check's answer tells the store: "ready" announces, "none" forgets, a failure changes nothing. */
export function heardUpdateCheck(
  updates: ReadyUpdates,
  status: { state?: unknown; version?: unknown; canInstall?: unknown } | null,
): void {
  if (status?.state === 'ready') updates.announce(status.version, status.canInstall);
  else if (status?.state === 'none') updates.forget();
}

export function useReadyUpdate(updates: ReadyUpdates): ReadyUpdate | null {
  const [update, setUpdate] = useState(updates.current);
  useEffect(() => {
    const unsubscribe = updates.subscribe(setUpdate);
    setUpdate(updates.current());
    nativeApp.updateStatus().then(
      (status) => {
        if (status?.state === 'ready') updates.announce(status.version, status.canInstall);
      },
      () => undefined, // nothing is announced
    );
    const unlisten = onNativeEvent((message) => {
      if (message.type === 'update-ready') updates.announce(message.version, message.canInstall);
      if (message.type === 'update-checked') heardUpdateCheck(updates, message.result);
    });
    return () => {
      unsubscribe();
      unlisten();
    };
  }, [updates]);
  return update;
}

/** Opens the package's download address for this copy's channel; false when that failed. */
export async function openPackageDownload(): Promise<boolean> {
  try {
    const info = await nativeApp.info();
    if (!info.downloadHost) return false;
    return await openLink(packageAddress(info.downloadHost, info.channel));
  } catch {
    return false;
  }
}

type InstallFailure = '' | 'failed' | 'withdrawn';

export interface UpdateInstaller {
  busy: boolean;
  failed: boolean;
  /** The text of the failure, '' while there is none. */
  failureText: string;
  run: (update: ReadyUpdate) => Promise<void>;
}

// The host answers "no update" when the feed, asked again before the install, no longer offers it.
function installFailure(err: unknown): InstallFailure {
  return rejectionText(err) === NATIVE_ERRORS.noUpdate ? 'withdrawn' : 'failed';
}

function failureText(failure: InstallFailure): string {
  if (failure === 'withdrawn') return translate('settings.checkUpdate.withdrawn');
  return failure ? macTexts().installFailed(siteBase()) : '';
}

export function useUpdateInstaller(): UpdateInstaller {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<InstallFailure>('');
  const run = useCallback(async (update: ReadyUpdate) => {
    setFailure('');
    if (!update.canInstall) {
      if (!(await openPackageDownload())) setFailure('failed');
      return;
    }
    setBusy(true);
    try {
      await nativeApp.installUpdate();
      // The application relaunches and this page goes away.
    } catch (err) {
      setBusy(false);
      setFailure(installFailure(err));
    }
  }, []);
  return { busy, failed: failure !== '', failureText: failureText(failure), run };
}
