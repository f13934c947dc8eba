import { describe, expect, it } from 'vitest';
import { runLogOff, type LogOffSteps } from './log_off';

function recordingSteps(fail: { erase?: boolean; signOut?: boolean; sync?: boolean } = {}) {
  const order: string[] = [];
  const step =
    (name: string, failing = false) =>
    async () => {
      order.push(name);
      if (failing) throw new Error(name);
    };
  const steps: LogOffSteps = {
    leaveSync: step('leave sync', fail.sync),
    stopScreen: () => void order.push('stop screen'),
    erase: step('erase', fail.erase),
    resetScreen: () => void order.push('reset screen'),
    signOut: step('sign out', fail.signOut),
    onLoggedOff: () => void order.push('sign-in screen'),
  };
  return { steps, order };
}

describe('the log-off path', () => {
  it.each([{}, { erase: true }, { signOut: true }, { sync: true, erase: true, signOut: true }])(
    'erases before it signs out and ends on the sign-in screen (failing: %j)',
    async (fail) => {
      const { steps, order } = recordingSteps(fail);
      await runLogOff(steps);
      expect(order).toEqual(['leave sync', 'stop screen', 'erase', 'reset screen', 'sign out', 'sign-in screen']);
    },
  );
});
