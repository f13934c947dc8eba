// A page bridge for tests: each command answers through a handler; calls are recorded.
export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  calls: { cmd: string; args: Record<string, unknown> }[];
  handlers: Record<string, CommandHandler>;
  uninstall(): void;
}

/** Installs a fake `__ORVANE_BRIDGE__`. A handler that throws a string rejects with that text. */
export function installFakeBridge(
  handlers: Record<string, CommandHandler>,
  bases: { serviceBase?: string; siteBase?: string } = {},
): FakeBridge {
  const fake: FakeBridge = {
    calls: [],
    handlers,
    uninstall: () => {
      delete globalThis.__ORVANE_BRIDGE__;
    },
  };
  globalThis.__ORVANE_BRIDGE__ = Object.freeze({
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      fake.calls.push({ cmd, args });
      const handler = fake.handlers[cmd];
      if (!handler) throw `Command ${cmd} not found`;
      return handler(args);
    },
    serviceBase: bases.serviceBase ?? 'https://service.test',
    siteBase: bases.siteBase ?? 'https://site.test',
  });
  return fake;
}
