// The features' open sheets over the chat screen, drawn by their registered names in the order
// they opened; closing one takes it off the host.
import { Fragment, useSyncExternalStore } from 'react';
import type { FeatureSheet, SheetHost } from './sheet_host';

export function ContributedSheets({ host, sheets }: { host: SheetHost; sheets: readonly FeatureSheet[] }) {
  const open = useSyncExternalStore(host.subscribe, host.snapshot);
  return open.map((name) => {
    const sheet = sheets.find((each) => each.name === name);
    return sheet ? <Fragment key={name}>{sheet.draw(() => host.close(name))}</Fragment> : null;
  });
}
