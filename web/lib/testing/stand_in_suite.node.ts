// One stand-in service for a whole test file: started before the first test, reset before each,
// stopped after the last. The returned object stands for the running service.
import { afterAll, beforeAll, beforeEach } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../../tools/stand-in-service/client.mjs';
import { scaled } from './time';

type Service = { reset(): Promise<unknown>; stop(): Promise<unknown> };

export function standInSuite<S extends Service>(): S {
  let running: S | undefined;
  beforeAll(async () => {
    running = (await startStandIn({
      lifetime: scaled(300_000) / 1000,
      startTimeoutMs: scaled(10_000),
    })) as unknown as S;
  }, scaled(30_000));
  afterAll(async () => {
    await running?.stop();
  });
  beforeEach(async () => {
    await running!.reset();
  });
  return new Proxy({} as S, {
    get: (_, key) => {
      const value = (running as Record<PropertyKey, unknown> | undefined)?.[key];
      return typeof value === 'function' ? value.bind(running) : value;
    },
  });
}
