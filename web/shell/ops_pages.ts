// The operator console's pages, in navigation order. Plain data: the router reads the paths
// without loading any of the console.
export type OpsGroup = 'overview' | 'people' | 'service' | 'record';

export interface OpsPage {
  path: string;
  label: string;
  blurb: string;
  ready: boolean;
  group: OpsGroup;
}

export const OPS_PAGE_TABLE: readonly OpsPage[] = [
  { path: '/ops', label: 'Overview', blurb: 'What needs you now.', ready: true, group: 'overview' },
  { path: '/ops/survey', label: 'Beta applicants', blurb: 'Review, approve and invite.', ready: true, group: 'people' },
  {
    path: '/ops/users',
    label: 'Test users',
    blurb: 'Invite, resend, revoke; Mac devices.',
    ready: true,
    group: 'people',
  },
  { path: '/ops/speed', label: 'Speed', blurb: 'Time to first word, live.', ready: true, group: 'service' },
  { path: '/ops/sync', label: 'Sync', blurb: 'Sync status per account.', ready: false, group: 'service' },
  { path: '/ops/audit', label: 'Audit', blurb: 'Who did what, when.', ready: true, group: 'record' },
];

export const OPS_GROUPS: readonly { id: OpsGroup; label: string }[] = [
  { id: 'overview', label: '' },
  { id: 'people', label: 'People' },
  { id: 'service', label: 'Service' },
  { id: 'record', label: 'Record' },
];

export const OPS_PAGE_PATHS: readonly string[] = OPS_PAGE_TABLE.map((page) => page.path);

/** The row of a console path, or the first row. */
export function opsPage(path: string): OpsPage {
  return OPS_PAGE_TABLE.find((page) => page.path === path) ?? OPS_PAGE_TABLE[0];
}
