// @vitest-environment happy-dom
// The list of earlier imports: an import with chats left to remove offers its removal, one with
// none left offers nothing; a removal takes its row away.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import type { ChatMeta } from '../chat/chat_records';
import type { ImportDeps, ImportState } from './import_client';
import { ImportPanel } from './ImportPanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.innerHTML = '';
});

const run = (batchId: string, imported: number) => ({
  v: 1 as const,
  batchId,
  providers: ['chatgpt' as const],
  at: '2026-06-01T10:00:00.000Z',
  imported,
  projects: 0,
});
const chat = (id: string, importBatch: string) =>
  ({ id, importBatch, localOnly: true, title: id, createdAt: '', updatedAt: '' }) as unknown as ChatMeta;

function fakeDeps(chats: ChatMeta[], state: ImportState): ImportDeps {
  return {
    listChats: async () => chats,
    saveChats: async () => ({ written: [], failed: 0 }),
    deleteChats: vi.fn(async (ids: readonly string[]) => {
      chats = chats.filter((c) => !ids.includes(c.id));
    }),
    readImportState: async () => state,
    writeImportState: async (next) => {
      state = next;
      return true;
    },
  };
}

async function settle() {
  for (let i = 0; i < 5; i += 1) await act(async () => await Promise.resolve());
}

const rows = (host: HTMLElement) =>
  [...host.querySelectorAll('.import-run')].map((row) => ({
    text: row.querySelector('span')?.textContent ?? '',
    remove: row.querySelector('button') !== null,
  }));

describe('earlier imports', () => {
  it('offer removal only while chats of theirs are left, and a removal takes the row away', async () => {
    const deps = fakeDeps([chat('a', 'kept'), chat('b', 'kept')], {
      v: 1,
      pending: null,
      runs: [run('kept', 2), run('emptied', 3)],
    });
    const host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(<ImportPanel deps={deps} />));
    await settle();
    expect(rows(host).map((r) => r.remove)).toEqual([true, false]);

    act(() => (host.querySelector('.import-run button') as HTMLButtonElement).click());
    await settle();
    const confirm = host.querySelector('[role="alertdialog"]');
    expect(confirm?.textContent).toContain('2');
    act(() => (confirm!.querySelector('button.danger') as HTMLButtonElement).click());
    await settle();
    expect(deps.deleteChats).toHaveBeenCalledWith(['a', 'b']);
    expect(rows(host)).toHaveLength(1);
    expect(rows(host)[0].remove).toBe(false);
  });
});
